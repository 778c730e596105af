// A label that shows its full text elided at the right to its current width
// and lets layouts shrink it to nothing, so that a long name never widens the
// panel that holds it. The text is shown as plain text.
#pragma once

#include <QLabel>
#include <QString>

namespace zun_app {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& full_text, QWidget* parent = nullptr);

    const QString& full_text() const { return full_text_; }
    void set_full_text(const QString& text);
    // Recomputes the shown text from the full text and the width.
    void update_elision();

    // The full text's advance + 2 wide.
    QSize sizeHint() const override;
    // Zero wide.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString full_text_;
};

}  // namespace zun_app
