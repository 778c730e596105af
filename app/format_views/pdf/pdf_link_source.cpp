#include "app/format_views/pdf/pdf_link_source.h"

#include <QPdfDocument>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <QPdfLink>
#include <QPdfLinkModel>
#include <QPdfSelection>
#else
#include <QFile>
#include <QVariant>

#include <poppler-qt6.h>

#include "app/format_views/pdf/pdf_document_source.h"
#include "editor/io/regular_file.h"
#endif

namespace zun_app {

namespace {

// Pages whose links stay in memory; hovering walks one page at a time.
constexpr int kKeptPages = 64;

bool in_document(const QPdfDocument& document, int page) { return page >= 0 && page < document.pageCount(); }

}  // namespace

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)

struct PdfLinkSource::Reader {
    explicit Reader(QPdfDocument& document) { model.setDocument(&document); }

    QList<PdfLink> read(QPdfDocument& document, int page) {
        model.setPage(page);
        QList<PdfLink> links;
        for (int row = 0; row < model.rowCount({}); ++row) {
            const auto link = model.data(model.index(row), int(QPdfLinkModel::Role::Link)).value<QPdfLink>();
            PdfLink out;
            out.page = in_document(document, link.page()) ? link.page() : -1;
            out.location = link.location();
            out.zoom = link.zoom();
            out.url = link.url();
            out.rectangles = link.rectangles();
            links.append(out);
        }
        return links;
    }

    QString text(QPdfDocument& document, int page) { return document.getAllText(page).text(); }

    QPdfLinkModel model;
};

#else

namespace {

// Poppler reports what it repairs or cannot read on standard error; a
// damaged file is an ordinary input here.
void quiet_poppler(const QString&, const QVariant&) {}

// `area` is normalised to the page (0..1 from its top-left corner); the
// result is in points.
QRectF in_points(const QRectF& area, const QSizeF& page) {
    const QRectF r = area.normalized();
    return QRectF(r.x() * page.width(), r.y() * page.height(), r.width() * page.width(), r.height() * page.height());
}

}  // namespace

struct PdfLinkSource::Reader {
    explicit Reader(const QPdfDocument& document) {
        static const bool quieted = (Poppler::setDebugErrorFunction(&quiet_poppler, QVariant()), true);
        Q_UNUSED(quieted);
        const std::filesystem::path path = pdf_document_path(document);
        if (path.empty()) return;
        // The descriptor checked as a regular file is the one poppler reads.
        editor::RegularFile checked;
        std::string error;
        if (!checked.open(path, &error)) return;
        if (!file.open(checked.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return;
        checked.release();
        poppler = Poppler::Document::load(&file);
        if (poppler && poppler->isLocked()) poppler.reset();
    }

    QList<PdfLink> read(const QPdfDocument& document, int page) {
        QList<PdfLink> links;
        if (!poppler || page < 0 || page >= poppler->numPages()) return links;
        const std::unique_ptr<Poppler::Page> source = poppler->page(page);
        if (!source) return links;
        const QSizeF size = source->pageSizeF();
        for (const std::unique_ptr<Poppler::Link>& link : source->links()) {
            PdfLink out;
            out.rectangles.append(in_points(link->linkArea(), size));
            if (link->linkType() == Poppler::Link::Browse) {
                out.url = QUrl(static_cast<const Poppler::LinkBrowse&>(*link).url(), QUrl::TolerantMode);
            } else if (link->linkType() == Poppler::Link::Goto) {
                const auto& go = static_cast<const Poppler::LinkGoto&>(*link);
                // A destination in another file is not followed.
                if (go.isExternal()) continue;
                const Poppler::LinkDestination destination = go.destination();
                const int target = destination.pageNumber() - 1;  // poppler counts from 1, 0 for none
                if (!in_document(document, target) || target >= poppler->numPages()) continue;
                out.page = target;
                const std::unique_ptr<Poppler::Page> target_page = poppler->page(target);
                const QSizeF target_size = target_page ? target_page->pageSizeF() : QSizeF();
                out.location = QPointF(destination.isChangeLeft() ? destination.left() * target_size.width() : 0.0,
                                       destination.isChangeTop() ? destination.top() * target_size.height() : 0.0);
                out.zoom = destination.isChangeZoom() ? destination.zoom() : 0.0;
            } else {
                // Launch, JavaScript, named and form actions are not links here.
                continue;
            }
            links.append(out);
        }
        return links;
    }

    QString text(const QPdfDocument&, int page) {
        if (!poppler || page < 0 || page >= poppler->numPages()) return {};
        const std::unique_ptr<Poppler::Page> source = poppler->page(page);
        return source ? source->text(QRectF()) : QString();
    }

    QFile file;
    std::unique_ptr<Poppler::Document> poppler;
};

#endif

PdfLinkSource::PdfLinkSource() = default;
PdfLinkSource::~PdfLinkSource() = default;

void PdfLinkSource::set_document(QPdfDocument* document) {
    document_ = document;
    reset();
}

void PdfLinkSource::reset() {
    reader_.reset();
    kept_.clear();
}

QList<PdfLink> PdfLinkSource::read_links(int page) {
    if (!document_ || document_->status() != QPdfDocument::Status::Ready || !in_document(*document_, page)) return {};
    if (!reader_) reader_ = std::make_unique<Reader>(*document_);
    return reader_->read(*document_, page);
}

QString PdfLinkSource::read_text(int page) {
    if (!document_ || document_->status() != QPdfDocument::Status::Ready || !in_document(*document_, page)) return {};
    if (!reader_) reader_ = std::make_unique<Reader>(*document_);
    return reader_->text(*document_, page);
}

const QList<PdfLink>& PdfLinkSource::links_on_page(int page) {
    static const QList<PdfLink> kNone;
    if (!document_ || document_->status() != QPdfDocument::Status::Ready || !in_document(*document_, page))
        return kNone;
    if (const auto found = kept_.constFind(page); found != kept_.constEnd()) return *found;
    if (kept_.size() >= kKeptPages) kept_.clear();
    return *kept_.insert(page, read_links(page));
}

}  // namespace zun_app
