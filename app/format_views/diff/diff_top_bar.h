// The bar above a diff: the file's type mark, name and folder, the added and
// removed counts, the compared axis as a pill, and a button that stages or
// unstages the whole file (only while there is a change). The button calls
// the action the tab installed; while blocked it is drawn disabled and does
// nothing.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

#include "app/format_views/diff/diff_model.h"

namespace zun_app {

class DiffTopBar : public QWidget {
    Q_OBJECT

public:
    // `model` is the tab's and outlives the bar.
    DiffTopBar(const DiffModel* model, QWidget* parent = nullptr);

    void set_action(std::function<void()> action) { action_ = std::move(action); }
    void set_blocked(bool blocked) { blocked_ = blocked; }
    bool blocked() const { return blocked_; }
    // The file button as last painted; null when it was not painted.
    QRect button_rect() const { return button_rect_; }

    // The text after the last "." of a file name; empty without one.
    static QString extension_of(const QString& file_name);
    // The axis pill's text.
    QString axis_label() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const DiffModel* model_;
    QRect button_rect_{QPoint(0, 0), QPoint(-1, -1)};
    std::function<void()> action_;
    bool blocked_ = false;
};

}  // namespace zun_app
