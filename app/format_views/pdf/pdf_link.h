// One link of a PDF page, as the page view hit-tests and follows it: a
// destination inside the document (a page and a place on it) or an address.
// QPdfLink carries the same fields but cannot be built outside Qt PDF before
// Qt 6.6, so the link readers hand out this record.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QUrl>

namespace zun_app {

struct PdfLink {
    int page = -1;             // 0-based destination page, -1 when the link names none
    QPointF location;          // the place on that page, points from its top-left
    double zoom = 0;           // the destination's zoom, 0 to keep the view's
    QUrl url;                  // the address of a URI link
    QList<QRectF> rectangles;  // where the link lies on its own page, in points

    // A link leads somewhere when it names a page or a non-empty valid address.
    bool leads_somewhere() const { return page >= 0 || (url.isValid() && !url.isEmpty()); }
};

}  // namespace zun_app
