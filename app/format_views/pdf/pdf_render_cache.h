// The page view's rendered pages. Pages render in bands of kBandHeight
// pixels through QPdfPageRenderer on its own thread, only the bands in view
// and next to it, one at a time and the most wanted first: a burst
// of zoom steps never queues renders nobody looks at any more, and the GUI
// thread, which shares Qt PDF's engine lock with the render thread, never
// waits for more than one short band. Until the sharp bands of a page
// arrive, the view draws the page's earlier renders scaled: a zoom step
// never shows a blank page. Kept renders are bounded by a byte budget, the
// least recently drawn going first. GUI thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPdfDocumentRenderOptions>
#include <QPointer>
#include <QSize>

class QPdfDocument;
class QPdfPageRenderer;

namespace zun_app {

class PdfRenderCache : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultBudget = qint64(256) << 20;
    static constexpr int kBandHeight = 256;
    // The largest page rendered, in pixels; a larger page is rendered
    // smaller and drawn scaled up.
    static constexpr qint64 kMaxPagePixels = qint64(64) << 20;

    explicit PdfRenderCache(QObject* parent = nullptr);
    ~PdfRenderCache() override;

    // Renders `document`'s pages from now on (not owned; may be null);
    // forgets every render.
    void set_document(QPdfDocument* document);
    // Forgets every render (the document changed).
    void clear();

    void set_budget(qint64 bytes);
    qint64 bytes_kept() const { return bytes_; }

    // One render size of a page and the bands of it that are there; band i
    // covers the rows from i × kBandHeight of a page `size` pixels large.
    struct Render {
        QSize size;
        QHash<int, QImage> bands;
    };
    // What there is to draw the rows `top` to `bottom` of `page` at `pixels`
    // with, to be drawn in order: as few earlier renders of other sizes as
    // cover those rows (the nearest last; none when the render at this size
    // covers them), then the render at this size, when any. Marks them as
    // drawn now. The pointers hold until the cache changes.
    QList<const Render*> find(int page, QSize pixels, int top, int bottom);
    // Whether the rows `top` to `bottom` of `page` drawn at `pixels` are
    // there at that size.
    bool has_rows(int page, QSize pixels, int top, int bottom) const;

    // The rows `top` to `bottom` of `page` drawn at `pixels`, wanted now.
    struct Want {
        int page;
        QSize pixels;
        int top;
        int bottom;
    };
    // The renders wanted now, most wanted first (the bands in view, then
    // their neighbours); replaces the earlier list. Missing bands are asked
    // for as render slots free up.
    void set_wanted(const QList<Want>& wanted);

    // The size a page drawn at `pixels` is rendered at (capped).
    static QSize render_size(QSize pixels);

signals:
    // A band of `page` arrived.
    void pageRendered(int page);

private:
    struct Key {
        int page;
        int width;
        int height;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.page, key.width, key.height); }
    struct BandKey {
        Key key;
        int band;
        bool operator==(const BandKey&) const = default;
    };
    struct Entry {
        Render render;
        quint64 used = 0;
        qint64 bytes = 0;
    };

    // The bands of a render `size` large covering the rows `top` to `bottom`
    // of the page drawn at `pixels`, as [first, last].
    static QPair<int, int> bands_of(QSize pixels, QSize size, int top, int bottom);
    static bool covers(const Render& render, QSize pixels, int top, int bottom);
    void request_more();
    void on_rendered(int page, QSize size, const QImage& image, QPdfDocumentRenderOptions options, quint64 id);
    void trim();
    bool wanted_now(const Key& key) const;

    QPointer<QPdfDocument> document_;
    QPdfPageRenderer* renderer_;
    QHash<Key, Entry> entries_;
    QHash<int, QList<QSize>> sizes_of_page_;
    QHash<quint64, BandKey> in_flight_;
    QList<BandKey> wanted_;
    quint64 clock_ = 0;
    qint64 bytes_ = 0;
    qint64 budget_ = kDefaultBudget;
};

}  // namespace zun_app
