// The row painter of the folders tree: background, indent, chevron and
// folder glyph or file-type mark, the name, and for roots that need it the
// path line; and the heights of rows. Reads every fact of a row through the
// model's roles and the current theme at paint time.
#pragma once

#include <QStyledItemDelegate>

namespace zun_app {

class FoldersDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kHeadRowHeight = 36;  // separator and header rows
    static constexpr int kPathLineHeight = 12;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of a root row (without its path line) or of another row,
    // in `font`, for a dense theme or not.
    static int row_height(const QFontMetrics& metrics, bool root, bool dense);
};

}  // namespace zun_app
