// The file header pinned over the top of the find-in-files result list
// while the lines of a file are scrolled past: that file's header row as the
// result painter draws it, a border line and a short shadow over the list.
#pragma once

#include <QPersistentModelIndex>
#include <QWidget>

namespace zun_app {

class SearchResultDelegate;

class StickyFileHeader : public QWidget {
    Q_OBJECT

public:
    // The shadow under the row, in pixels.
    static constexpr int kShadow = 4;

    // `delegate` paints the row and must outlive the header; `viewport` is
    // the result view's viewport.
    StickyFileHeader(const SearchResultDelegate* delegate, QWidget* viewport);
    ~StickyFileHeader() override;

    // The file header row shown; its path also goes to the "filePath" property.
    void set_index(const QModelIndex& index);
    QModelIndex index() const { return index_; }

    // The row's height as the painter sizes it for a default item.
    static int row_height(const SearchResultDelegate* delegate, const QModelIndex& index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SearchResultDelegate* delegate_;
    QPersistentModelIndex index_;
};

}  // namespace zun_app
