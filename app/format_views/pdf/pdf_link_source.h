// The links of a PDF's pages, for the page view's hit tests and its anchor
// index, and the page text that index reads to resolve anchor links. Qt
// PDF's link model is private before Qt 6.6: there both are read from the
// file itself through poppler's Qt 6 library (the file the document was
// loaded from by load_pdf_document); poppler's text also spares the GUI
// thread Qt PDF's engine lock, which the render thread holds while it
// renders, and Qt 6.4's text calls leak on every page without text. From
// Qt 6.6 on they come from QPdfLinkModel and the document. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QtGlobal>

#include <memory>

#include "app/format_views/pdf/pdf_link.h"

class QPdfDocument;

namespace zun_app {

class PdfLinkSource {
public:
    PdfLinkSource();
    ~PdfLinkSource();
    PdfLinkSource(const PdfLinkSource&) = delete;
    PdfLinkSource& operator=(const PdfLinkSource&) = delete;

    // Reads the links of `document` (not owned, may be null) from now on.
    void set_document(QPdfDocument* document);
    // Forgets everything read so far; the next request reads the file again
    // (after the document was loaded anew).
    void reset();

    // The links of `page` in the file's order, kept for the pages asked for
    // last. Empty for a page out of range, a document that is not ready, or a
    // file whose links cannot be read. Destinations outside the document
    // read as no page.
    const QList<PdfLink>& links_on_page(int page);

    // The same, read afresh and not kept (for passes over every page).
    QList<PdfLink> read_links(int page);

    // The whole text of `page`; empty when it has none or cannot be read.
    QString read_text(int page);

private:
    struct Reader;

    QPointer<QPdfDocument> document_;
    std::unique_ptr<Reader> reader_;
    QHash<int, QList<PdfLink>> kept_;
};

}  // namespace zun_app
