// Paints the rows of the find-in-files result list: file headers (chevron,
// file-type mark, name, folder, line count) and matching lines (number, text
// with its matches filled, a count badge for several matches, a grey bar
// while the text is on its way). Colours come from the current theme at
// every paint. Holds no state.
#pragma once

#include <QStyledItemDelegate>

class QPainter;

namespace zun_app {

class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kFileRowHeight = 26;
    static constexpr int kLineRowHeight = 22;
    // Longest text a line row lays out (UTF-16 units); what lies past it is
    // beyond the row's right edge anyway.
    static constexpr int kMaxLaidOut = 4096;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The theme's monospace family at 12 px.
    static QFont line_font();
    // "×n" for n >= 2, else empty.
    static QString count_badge(int n);
    // The point lies on the chevron of a file row drawn in `rect`.
    static bool hits_chevron(const QRect& rect, const QPoint& point);
    // A rounded badge whose right edge is right - 1, centred on centre_y;
    // returns its left edge.
    static int draw_badge(QPainter& painter, const QFont& font, const QString& text, int right, int centre_y,
                          const QColor& background, const QColor& foreground);
    // The width of the grey bar of a line row whose text is not loaded.
    static int placeholder_width(int row, int text_width);

private:
    void paint_file(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paint_line(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

}  // namespace zun_app
