// The tab strip of a main window's central tab widget, painted by itself:
// each tab shows its file-type mark and title, the current one an accent bar
// and a close cross, and tabs with unsaved changes a dot. The owner keeps
// each tab's text (a trailing "*" while dirty), tooltip (the path) and data
// (the dirty flag as a bool).
#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <QTabBar>

namespace zun_app {

class EditorTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit EditorTabBar(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The 14 x 14 close rectangle of a tab; only the current tab's works.
    QRect closeRect(int index) const;

signals:
    // A left double click on the strip's free space.
    void newTabRequested();

protected:
    QSize tabSizeHint(int index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool over_current_close(const QPoint& pos) const;

    bool close_hover_ = false;    // the pointer is over the current tab's cross
    bool press_on_close_ = false;  // the left press began on the current tab's cross
    // The advance of each title in the font it was measured in: every
    // insertion lays out every tab again, and shaping each title anew made
    // adding tabs quadratic in their number.
    mutable QHash<QString, int> title_advances_;
    mutable QFont measured_in_;
};

}  // namespace zun_app
