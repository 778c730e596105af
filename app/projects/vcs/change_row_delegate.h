// Paints the rows of the source-control list and turns a release of the
// left button into the row's action: the button at the row's right end
// stages or unstages (the file, or the whole section on a head), anywhere
// else on a file row opens its diff.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace zun_app {

class ChangeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The action button's columns, counted from the row's right edge.
    static constexpr int kButtonFromRight = 44;
    static constexpr int kButtonWidth = 20;

    using QStyledItemDelegate::QStyledItemDelegate;

    std::function<void(const QString& path, bool staged)> open_diff;
    std::function<void(const QString& path)> stage_file;
    std::function<void(const QString& path)> unstage_file;
    std::function<void()> stage_all;
    std::function<void()> unstage_all;

    // Whether `x` lies in the action button of a row spanning `row`.
    static bool in_button(const QRect& row, int x);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace zun_app
