// The PDF viewer's page view: a QPdfView that paints its pages from a render
// cache of its own (an earlier render drawn scaled until the sharp one
// arrives), makes links clickable (destinations in the document, named
// anchors found through the page text, outside addresses through the safe
// opener), pans with the hand tool, shows by its cursor and tooltip what a
// click would do, zooms by Ctrl+wheel through its owner, and paints the
// search matches of a search model it does not own: every match filled,
// the current one outlined. GUI thread only.
//
// The pages are placed by pdf_highlight::layout_pages, which reproduces
// QPdfView's own placement; hit tests, highlights and jumps all take each
// page's scale from there (Qt 6.4 reports a zoom factor of 1 in the fit
// modes, and its page navigator moves to a page but ignores the place on it).
// A zoom keeps the place under the pointer (Ctrl+wheel) or at the centre
// still, and a resize in a fit mode the place at the top-left corner: Qt
// 6.4 keeps the scroll value, which then shows other pages.
#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPdfView>
#include <QPoint>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/format_views/pdf/pdf_highlight_layout.h"
#include "app/format_views/pdf/pdf_link.h"
#include "app/format_views/pdf/pdf_link_source.h"
#include "app/format_views/pdf/pdf_render_cache.h"

class QLabel;
class QPdfDocument;
class QPdfSearchModel;

namespace zun_app {

class AnchorIndexBuilder;

class LinkedPdfView : public QPdfView {
    Q_OBJECT

public:
    explicit LinkedPdfView(QWidget* parent = nullptr);
    ~LinkedPdfView() override;

    // The results to paint; repaints whenever they change. Not owned: a
    // destroyed model paints nothing. The owner calls it once.
    void set_highlight_model(QPdfSearchModel* model);
    // Shows `document` (not owned, may be null).
    void setDocument(QPdfDocument* document);

    // The link under a viewport position, or an empty link (page -1, no
    // address).
    PdfLink link_at(QPoint viewport_pos);
    // The anchor name of a link into the document itself; see
    // internal_anchor_fragment in pdf_anchor_index.h.
    static QString internal_anchor_fragment(const QUrl& url);

    // Asked to zoom by Ctrl+wheel notches (positive zooms in).
    void set_wheel_zoom(std::function<void(int notches)> zoom) { wheel_zoom_ = std::move(zoom); }
    // The hand tool: a left drag pans the pages. On at start.
    void set_pan_mode(bool pan) { pan_mode_ = pan; }
    bool pan_mode() const { return pan_mode_; }

    // The search result outlined as the current one; -1 for none.
    void set_current_result_index(int index);
    int current_result_index() const { return current_result_; }

    // Shows `location` (points from the page's top-left) of `page` at the
    // viewport's top-left corner, as far as the scroll ranges allow; the page
    // navigator records the jump.
    void show_location(int page, QPointF location, qreal zoom = 0);

    // Device-independent pixels per point at zoom 1.
    double screen_resolution() const { return screen_resolution_; }

    // Where the pages lie now, in document pixels (before scrolling).
    QHash<int, pdf_highlight::PageSlot> page_slots();

    // True while the page text is being read to resolve an anchor link.
    bool indexing_anchors() const { return anchor_build_ != nullptr; }

    // What the last painted frame showed of the pages in view: drawn from
    // their sharp render, from an earlier render scaled, or blank (no render
    // of the page yet).
    struct FrameReport {
        int pages = 0;
        int sharp = 0;
        int scaled = 0;
        int blank = 0;
    };
    const FrameReport& last_frame() const { return last_frame_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Hit {
        int page = -1;
        int row = -1;
    };

    void attach_document(QPdfDocument* document);
    void on_status_changed();
    void keep_in_place(QPoint anchor);
    void remember_place();
    bool document_ready() const;
    void ensure_page_sizes();
    pdf_highlight::LayoutInput layout_input() const;
    QPoint scroll_offset() const;
    Hit hit(QPoint viewport_pos);
    void update_hover(QPoint viewport_pos);
    void follow(const PdfLink& link);
    void follow_anchor(const QString& fragment);
    void continue_anchor_index();
    void stop_anchor_index();
    void place_status_note();
    void style_status_note();
    void paint_pages(QPainter& painter, const QHash<int, pdf_highlight::PageSlot>& placed, const QRect& visible);
    void paint_search_highlight(QPainter& painter, const QHash<int, pdf_highlight::PageSlot>& placed,
                                const QRect& visible);

    double screen_resolution_;
    QPointer<QPdfSearchModel> highlight_model_;
    QList<QSizeF> page_sizes_;
    PdfLinkSource link_model_;
    QHash<QString, int> anchor_pages_;
    bool anchors_indexed_ = false;
    std::function<void(int)> wheel_zoom_;
    bool pan_mode_ = true;
    bool pressed_ = false;
    bool dragged_ = false;
    QPoint press_pos_;
    int press_hscroll_ = 0;
    int press_vscroll_ = 0;
    int current_result_ = -1;
    Hit hovered_;
    FrameReport last_frame_;
    // The layout and scroll of the last painted frame: what the user saw
    // when a zoom or a resize comes.
    struct Shown {
        pdf_highlight::LayoutInput input;
        QPoint scroll;
        bool valid = false;
    } shown_;
    QPoint zoom_anchor_{-1, -1};  // the pointer of a Ctrl+wheel under way
    PdfRenderCache renders_;
    QMetaObject::Connection status_connection_;
    std::unique_ptr<AnchorIndexBuilder> anchor_build_;
    QString pending_anchor_;
    QTimer anchor_turns_;
    QLabel* status_note_;
};

}  // namespace zun_app
