// Lets a document's layout rest while it is changed in bulk. A QTextDocument
// lays out an appended range at once (and everything before it first), and
// lays out everything again for a new default font; a document whose page
// size comes back is laid out lazily instead, a screenful at a time, as after
// setHtml. So the page size is taken away (a null page size stops the
// layout) and given back when this object goes, unless a view set a page
// size of its own meanwhile (a new width, laid out once).
#pragma once

#include <QSizeF>
#include <QTextDocument>

namespace zun_app {

class LayoutRest {
public:
    explicit LayoutRest(QTextDocument& document)
        : document_(document), page_(document.pageSize()), resting_(!page_.isNull()) {
        if (resting_) document_.setPageSize(QSizeF(0, 0));
    }
    ~LayoutRest() {
        if (resting_ && document_.pageSize().isNull()) document_.setPageSize(page_);
    }
    LayoutRest(const LayoutRest&) = delete;
    LayoutRest& operator=(const LayoutRest&) = delete;

private:
    QTextDocument& document_;
    QSizeF page_;  // a view's page is its width by -1 (no page breaks)
    bool resting_;
};

}  // namespace zun_app
