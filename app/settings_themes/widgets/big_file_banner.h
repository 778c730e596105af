// The thin warning bar above a file opened in a large-file mode: how big
// the file is, which mode it was opened in and which features are paused,
// with a "Learn more" link and a close box. Hand-painted, no child widgets;
// the owner composes the facts and decides what the link opens.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace zun_app {

class BigFileBanner : public QWidget {
    Q_OBJECT

public:
    // Hidden until setInfo; takes focus by Tab; repaints on theme changes.
    explicit BigFileBanner(QWidget* parent);
    ~BigFileBanner() override;

    // Formats the message from the name (or "This file"), a readable size,
    // the mode name and the paused features, and shows the bar, also after
    // the user closed it.
    void setInfo(const QString& name, const QString& size, const QString& mode, const QStringList& paused);
    // Forgets the message and hides the bar.
    void clear();
    // Hides the bar and emits dismissedByUser().
    void dismiss();

    const QString& message() const { return message_; }

    // The 14 x 14 close box, 14 px from the right edge, vertically centred.
    QRect close_rect() const;
    // Left of the close box over the full height; empty when there is no
    // room (78 px wide or less).
    QRect link_rect() const;

    // What is drawn at the current width: the message cut after a whole
    // word with an ellipsis when it does not fit, and the link, whole
    // whenever its rectangle has its full width.
    QString shown_message() const;
    QString shown_link() const;

    QSize sizeHint() const override;

signals:
    void dismissedByUser();
    // The link was clicked, or Return, Enter or Space pressed with focus.
    void learnMoreRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont text_font() const;

    QString message_;
};

}  // namespace zun_app
