// The small panel the rich-document tab shows while the caret stands in a
// link: an editable address and three actions (open in the browser, copy
// the address, break the link). It only reports what the user chose; the
// tab changes the document. While shown it watches the application's
// events: Escape anywhere, or a press outside its frame, dismisses it (the
// press still reaches its target). Every way out emits dismissed() once and
// hides the popover, which the tab reuses.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include "app/settings_themes/widgets/floating_card.h"

class QAction;
class QLineEdit;

namespace zun_app {

class LinkPopover : public FloatingCard {
    Q_OBJECT

public:
    static constexpr int kWidth = 264;
    static constexpr int kHeight = 143;

    explicit LinkPopover(QWidget* parent = nullptr);
    ~LinkPopover() override;

    void set_url(const QString& url);
    // The address field's text without surrounding white space.
    QString current_url() const;

    // The fixed layout, in the popover's own coordinates.
    static int total_height() { return kHeight; }
    static int rows_top() { return 43; }
    // Row 0 opens the link, row 1 copies its address.
    static QRect action_rect(int row);
    static int div_y() { return 102; }
    static int break_top() { return 108; }
    static QRect break_rect();

    static QFont mono_font(int pixel_size);

    void apply_theme();

signals:
    void urlEntered(const QString& href);
    void openRequested(const QString& href);
    void copyRequested(const QString& href);
    void breakRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // 0 open, 1 copy, 2 break, -1 none.
    static int row_at(const QPoint& point);

    QLineEdit* address_ = nullptr;
    QAction* leading_ = nullptr;
    int hovered_row_ = -1;
};

}  // namespace zun_app
