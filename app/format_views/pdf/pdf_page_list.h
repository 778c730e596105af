// The page navigator on the left of the PDF viewer tab: a "Pages" header
// over one drawn tile per page (a sheet shape with its number, not a
// rendering of the page). The current page is outlined in the accent colour,
// pages with search matches are tinted, and a click on a tile asks for its
// page. GUI thread only.
#pragma once

#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListWidget;

namespace zun_app {

// Paints a page tile: the sheet, its match tint and the page number.
class PdfThumbDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The item role of the flag "this page holds a search match".
    static constexpr int kMatchRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PdfPageList : public QWidget {
    Q_OBJECT

public:
    explicit PdfPageList(QWidget* parent = nullptr);
    ~PdfPageList() override;

    // One tile per page, numbered from 1, none tinted; below 1 none.
    void set_page_count(int n);
    // Outlines page `page0` and scrolls it to the middle, without emitting
    // pageActivated; a page outside the list changes nothing.
    void set_current_page(int page0);
    // Tints the pages (0-based) in `pages` and no others.
    void set_match_pages(const QSet<int>& pages);
    int page_count() const;
    void apply_theme();

    QListWidget* list() const { return list_; }

signals:
    void pageActivated(int page0);

private:
    QLabel* head_ = nullptr;
    QListWidget* list_ = nullptr;
    PdfThumbDelegate* delegate_ = nullptr;
};

}  // namespace zun_app
