#include "app/format_views/pdf/pdf_render_cache.h"

#include <QPdfDocument>
#include <QPdfPageRenderer>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zun_app {

namespace {

// One page renders while the next waits, so the render thread never idles
// and never works through a backlog.
constexpr int kInFlight = 2;

}  // namespace

PdfRenderCache::PdfRenderCache(QObject* parent) : QObject(parent), renderer_(new QPdfPageRenderer(this)) {
    renderer_->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
    connect(renderer_, &QPdfPageRenderer::pageRendered, this, &PdfRenderCache::on_rendered);
}

PdfRenderCache::~PdfRenderCache() = default;

void PdfRenderCache::set_document(QPdfDocument* document) {
    document_ = document;
    renderer_->setDocument(document);
    clear();
}

void PdfRenderCache::clear() {
    entries_.clear();
    sizes_of_page_.clear();
    // Renders still under way belong to what was shown before: their
    // results are dropped when they arrive.
    in_flight_.clear();
    wanted_.clear();
    bytes_ = 0;
}

QSize PdfRenderCache::render_size(QSize pixels) {
    const qint64 area = qint64(pixels.width()) * pixels.height();
    if (pixels.width() <= 0 || pixels.height() <= 0 || area <= kMaxPagePixels) return pixels;
    const double factor = std::sqrt(static_cast<double>(kMaxPagePixels) / static_cast<double>(area));
    return QSize(std::max(1, static_cast<int>(pixels.width() * factor)), std::max(1, static_cast<int>(pixels.height() * factor)));
}

PdfRenderCache::Found PdfRenderCache::find(int page, QSize pixels) {
    const QSize size = render_size(pixels);
    const Key key{page, size.width(), size.height()};
    if (auto exact = entries_.find(key); exact != entries_.end()) {
        exact->used = ++clock_;
        return Found{exact->image, true};
    }
    const auto sizes = sizes_of_page_.constFind(page);
    if (sizes == sizes_of_page_.constEnd()) return {};
    const QSize* best = nullptr;
    for (const QSize& kept : *sizes) {
        if (!best || std::abs(kept.width() - size.width()) < std::abs(best->width() - size.width())) best = &kept;
    }
    if (!best) return {};
    Entry& entry = entries_[Key{page, best->width(), best->height()}];
    entry.used = ++clock_;
    return Found{entry.image, false};
}

void PdfRenderCache::set_wanted(const QList<QPair<int, QSize>>& wanted) {
    wanted_.clear();
    for (const auto& [page, pixels] : wanted) {
        const QSize size = render_size(pixels);
        if (size.isEmpty()) continue;
        const Key key{page, size.width(), size.height()};
        if (!wanted_.contains(key)) wanted_.append(key);
    }
    request_more();
}

void PdfRenderCache::request_more() {
    if (!document_ || document_->status() != QPdfDocument::Status::Ready) return;
    for (const Key& key : std::as_const(wanted_)) {
        if (in_flight_.size() >= kInFlight) return;
        if (entries_.contains(key)) continue;
        bool pending = false;
        for (const Key& flying : std::as_const(in_flight_)) pending = pending || flying == key;
        if (pending) continue;
        const quint64 id = renderer_->requestPage(key.page, QSize(key.width, key.height));
        in_flight_.insert(id, key);
    }
}

void PdfRenderCache::on_rendered(int page, QSize size, const QImage& image, QPdfDocumentRenderOptions, quint64 id) {
    const auto flying = in_flight_.constFind(id);
    if (flying == in_flight_.constEnd()) return;  // asked for before the last clear
    const Key key = *flying;
    in_flight_.erase(flying);
    if (key.page != page || QSize(key.width, key.height) != size) return;
    if (!image.isNull()) {
        if (auto old = entries_.find(key); old != entries_.end()) bytes_ -= old->image.sizeInBytes();
        else sizes_of_page_[page].append(size);
        entries_.insert(key, Entry{image, ++clock_});
        bytes_ += image.sizeInBytes();
        trim();
    } else {
        // A page the engine cannot render is not asked for again in this turn.
        wanted_.removeAll(key);
    }
    emit pageRendered(page);
    request_more();
}

void PdfRenderCache::trim() {
    while (bytes_ > budget_) {
        auto victim = entries_.end();
        quint64 oldest = std::numeric_limits<quint64>::max();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->used < oldest && !wanted_.contains(it.key())) {
                oldest = it->used;
                victim = it;
            }
        }
        // What is in view stays even over the budget.
        if (victim == entries_.end()) return;
        const Key key = victim.key();
        bytes_ -= victim->image.sizeInBytes();
        entries_.erase(victim);
        QList<QSize>& sizes = sizes_of_page_[key.page];
        sizes.removeAll(QSize(key.width, key.height));
        if (sizes.isEmpty()) sizes_of_page_.remove(key.page);
    }
}

}  // namespace zun_app
