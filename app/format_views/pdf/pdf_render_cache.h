// The page view's rendered pages. Renders come from QPdfPageRenderer on its
// own thread, at most two at a time and the most wanted first, so a burst of
// zoom steps never queues renders nobody looks at any more. Until the sharp
// render of a page arrives, the view draws the nearest earlier render of that
// page scaled: a zoom step never shows a blank page. Kept renders are bounded
// by a byte budget, the least recently drawn going first. GUI thread only.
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
    // The largest image rendered for one page; a larger page is rendered
    // smaller and drawn scaled up.
    static constexpr qint64 kMaxPagePixels = qint64(40) << 20;

    explicit PdfRenderCache(QObject* parent = nullptr);
    ~PdfRenderCache() override;

    // Renders `document`'s pages from now on (not owned; may be null);
    // forgets every render.
    void set_document(QPdfDocument* document);
    // Forgets every render (the document changed).
    void clear();

    void set_budget(qint64 bytes) { budget_ = bytes; }
    qint64 bytes_kept() const { return bytes_; }

    struct Found {
        QImage image;        // null when the page has no render at all yet
        bool sharp = false;  // rendered at the size asked for
    };
    // The render of `page` at `pixels`, else the page's render nearest in
    // size; marks it as drawn now.
    Found find(int page, QSize pixels);

    // The renders wanted now, most wanted first (the pages in view, then
    // their neighbours); replaces the earlier list. Missing ones are asked
    // for as render slots free up.
    void set_wanted(const QList<QPair<int, QSize>>& wanted);

    // The size a page drawn at `pixels` is rendered at (capped).
    static QSize render_size(QSize pixels);

signals:
    // A render of `page` arrived.
    void pageRendered(int page);

private:
    struct Key {
        int page;
        int width;
        int height;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.page, key.width, key.height); }
    struct Entry {
        QImage image;
        quint64 used = 0;
    };

    void request_more();
    void on_rendered(int page, QSize size, const QImage& image, QPdfDocumentRenderOptions options, quint64 id);
    void trim();

    QPointer<QPdfDocument> document_;
    QPdfPageRenderer* renderer_;
    QHash<Key, Entry> entries_;
    QHash<int, QList<QSize>> sizes_of_page_;
    QHash<quint64, Key> in_flight_;
    QList<Key> wanted_;
    quint64 clock_ = 0;
    qint64 bytes_ = 0;
    qint64 budget_ = kDefaultBudget;
};

}  // namespace zun_app
