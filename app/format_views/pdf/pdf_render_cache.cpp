#include "app/format_views/pdf/pdf_render_cache.h"

#include <QPdfDocument>
#include <QPdfPageRenderer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/format_views/pdf/qt_pdf_unfreeable.h"

namespace zun_app {

namespace {

// One band at a time: the GUI thread waits on Qt PDF's engine lock for at
// most one band when it lays pages out or reads them, and the render thread
// never works through a backlog; it idles only for the turn of the event
// loop that asks for the next band.
constexpr int kInFlight = 1;
// Earlier sizes of a page drawn under a missing render: the nearest two.
constexpr int kStandIns = 2;

}  // namespace

PdfRenderCache::PdfRenderCache(QObject* parent) : QObject(parent), renderer_(new QPdfPageRenderer(this)) {
    qt_pdf_unfreeable([this] { renderer_->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded); });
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

void PdfRenderCache::set_budget(qint64 bytes) {
    budget_ = bytes;
    trim();
}

QSize PdfRenderCache::render_size(QSize pixels) {
    const qint64 area = qint64(pixels.width()) * pixels.height();
    if (pixels.width() <= 0 || pixels.height() <= 0 || area <= kMaxPagePixels) return pixels;
    const double factor = std::sqrt(static_cast<double>(kMaxPagePixels) / static_cast<double>(area));
    return QSize(std::max(1, static_cast<int>(pixels.width() * factor)),
                 std::max(1, static_cast<int>(pixels.height() * factor)));
}

QPair<int, int> PdfRenderCache::bands_of(QSize pixels, QSize size, int top, int bottom) {
    const int last_band = (size.height() - 1) / kBandHeight;
    const auto band = [&](int row) {
        const qint64 scaled = pixels.height() > 0 ? qint64(row) * size.height() / pixels.height() : 0;
        return static_cast<int>(std::clamp<qint64>(scaled / kBandHeight, 0, last_band));
    };
    return {band(std::max(0, top)), band(std::max(0, bottom))};
}

bool PdfRenderCache::covers(const Render& render, QSize pixels, int top, int bottom) {
    if (render.size.isEmpty()) return false;
    const auto [first, last] = bands_of(pixels, render.size, top, bottom);
    for (int band = first; band <= last; ++band)
        if (!render.bands.contains(band)) return false;
    return true;
}

QList<const PdfRenderCache::Render*> PdfRenderCache::find(int page, QSize pixels, int top, int bottom) {
    const QSize size = render_size(pixels);
    QList<const Render*> found;
    const auto sizes = sizes_of_page_.constFind(page);
    if (sizes == sizes_of_page_.constEnd()) return found;

    Entry* exact = nullptr;
    if (const auto it = entries_.find(Key{page, size.width(), size.height()}); it != entries_.end()) exact = &*it;
    if (!exact || !covers(exact->render, pixels, top, bottom)) {
        QList<QSize> others;
        for (const QSize& kept : *sizes)
            if (kept != size) others.append(kept);
        std::sort(others.begin(), others.end(), [&](const QSize& a, const QSize& b) {
            return std::abs(a.width() - size.width()) < std::abs(b.width() - size.width());
        });
        // The nearest first; a farther one only where the nearer ones leave rows out.
        QList<Entry*> stand_ins;
        for (const QSize& kept : others) {
            if (stand_ins.size() >= kStandIns) break;
            const auto it = entries_.find(Key{page, kept.width(), kept.height()});
            if (it == entries_.end()) continue;
            stand_ins.append(&*it);
            if (covers(it->render, pixels, top, bottom)) break;
        }
        for (auto it = stand_ins.crbegin(); it != stand_ins.crend(); ++it) {
            (*it)->used = ++clock_;
            found.append(&(*it)->render);
        }
    }
    if (exact) {
        exact->used = ++clock_;
        found.append(&exact->render);
    }
    return found;
}

bool PdfRenderCache::has_rows(int page, QSize pixels, int top, int bottom) const {
    const QSize size = render_size(pixels);
    const auto entry = entries_.constFind(Key{page, size.width(), size.height()});
    if (entry == entries_.constEnd() || size.isEmpty()) return false;
    const auto [first, last] = bands_of(pixels, size, top, bottom);
    for (int band = first; band <= last; ++band)
        if (!entry->render.bands.contains(band)) return false;
    return true;
}

void PdfRenderCache::set_wanted(const QList<Want>& wanted) {
    wanted_.clear();
    for (const Want& want : wanted) {
        const QSize size = render_size(want.pixels);
        if (size.isEmpty() || want.bottom < want.top) continue;
        const Key key{want.page, size.width(), size.height()};
        const auto [first, last] = bands_of(want.pixels, size, want.top, want.bottom);
        for (int band = first; band <= last; ++band) {
            const BandKey wanted_band{key, band};
            if (!wanted_.contains(wanted_band)) wanted_.append(wanted_band);
        }
    }
    request_more();
}

bool PdfRenderCache::wanted_now(const Key& key) const {
    return std::any_of(wanted_.cbegin(), wanted_.cend(), [&](const BandKey& band) { return band.key == key; });
}

void PdfRenderCache::request_more() {
    if (!document_ || document_->status() != QPdfDocument::Status::Ready) return;
    for (const BandKey& wanted : std::as_const(wanted_)) {
        if (in_flight_.size() >= kInFlight) return;
        const auto entry = entries_.constFind(wanted.key);
        if (entry != entries_.constEnd() && entry->render.bands.contains(wanted.band)) continue;
        if (std::find(in_flight_.cbegin(), in_flight_.cend(), wanted) != in_flight_.cend()) continue;
        const QSize page_size(wanted.key.width, wanted.key.height);
        const int top = wanted.band * kBandHeight;
        const QRect clip(0, top, page_size.width(), std::min(kBandHeight, page_size.height() - top));
        QPdfDocumentRenderOptions options;
        options.setScaledSize(page_size);
        options.setScaledClipRect(clip);
        const quint64 id = renderer_->requestPage(wanted.key.page, clip.size(), options);
        in_flight_.insert(id, wanted);
    }
}

void PdfRenderCache::on_rendered(int page, QSize, const QImage& image, QPdfDocumentRenderOptions, quint64 id) {
    const auto flying = in_flight_.constFind(id);
    if (flying == in_flight_.constEnd()) return;  // asked for before the last clear
    const BandKey band = *flying;
    in_flight_.erase(flying);
    if (band.key.page != page) return;
    if (image.isNull()) {
        // A page the engine cannot render is not asked for again in this turn.
        wanted_.removeAll(band);
    } else {
        auto entry = entries_.find(band.key);
        if (entry == entries_.end()) {
            entry = entries_.insert(band.key, Entry{Render{QSize(band.key.width, band.key.height), {}}, 0, 0});
            sizes_of_page_[page].append(entry->render.size);
        }
        QImage& slot = entry->render.bands[band.band];
        entry->bytes -= slot.sizeInBytes();
        bytes_ -= slot.sizeInBytes();
        slot = image;
        entry->bytes += image.sizeInBytes();
        bytes_ += image.sizeInBytes();
        entry->used = ++clock_;
        trim();
    }
    emit pageRendered(page);
    request_more();
}

void PdfRenderCache::trim() {
    while (bytes_ > budget_) {
        auto victim = entries_.end();
        quint64 oldest = std::numeric_limits<quint64>::max();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->used < oldest && !wanted_now(it.key())) {
                oldest = it->used;
                victim = it;
            }
        }
        // What is in view stays even over the budget.
        if (victim == entries_.end()) return;
        const Key key = victim.key();
        bytes_ -= victim->bytes;
        entries_.erase(victim);
        QList<QSize>& sizes = sizes_of_page_[key.page];
        sizes.removeAll(QSize(key.width, key.height));
        if (sizes.isEmpty()) sizes_of_page_.remove(key.page);
    }
}

}  // namespace zun_app
