#include "app/format_views/image/image_viewer_widget.h"

#include <QAction>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/format_views/image/checker_view.h"
#include "app/format_views/image/plugin_image_decoder.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"

namespace zun_app {

namespace {

// The wheel's zoom per eighth of a degree: one notch (120) is about x1.197.
constexpr double kWheelBase = 1.0015;

QAction* add_key(QWidget* owner, QKeySequence keys) {
    auto* action = new QAction(owner);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

}  // namespace

ImageViewerWidget::ImageViewerWidget(QWidget* parent) : DocumentTab(parent) {
    help::set_context(this, help::kImagesLink);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = new CheckerView(new QGraphicsScene(this), this);
    view_->setDragMode(QGraphicsView::ScrollHandDrag);
    // The wheel keeps the point under the pointer itself (set_scale), from
    // the event's own position.
    view_->setTransformationAnchor(QGraphicsView::NoAnchor);
    // The board is fixed to the viewport: a scroll repaints it whole rather
    // than moving painted pixels.
    view_->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view_->setFrameShape(QFrame::NoFrame);
    view_->viewport()->installEventFilter(this);
    column->addWidget(view_);
    set_fit_mode(true);

    connect(add_key(this, QKeySequence(Qt::CTRL | Qt::Key_0)), &QAction::triggered, this,
            &ImageViewerWidget::zoom_actual);
    connect(add_key(this, QKeySequence(Qt::CTRL | Qt::Key_1)), &QAction::triggered, this,
            &ImageViewerWidget::fit_to_window);
}

ImageViewerWidget::~ImageViewerWidget() = default;

bool ImageViewerWidget::load_file(const editor::LoadedPlugin* plugin, const std::filesystem::path& path) {
    DecodedPicture decoded = decode_picture_file(plugin, path);
    if (decoded.image.isNull()) return false;
    // The pixmap is premultiplied; an opaque picture's is the same pixels
    // without the alpha channel, which is drawn without blending. Either is
    // a copy of its own.
    const QImage& rows = decoded.image;
    QPixmap pixmap = decoded.opaque ? QPixmap::fromImage(QImage(rows.constBits(), rows.width(), rows.height(),
                                                                rows.bytesPerLine(), QImage::Format_RGBX8888))
                                    : QPixmap::fromImage(rows);
    if (pixmap.isNull()) return false;

    image_ = std::move(decoded.image);
    source_size_ = decoded.source_size;
    QGraphicsScene* scene = view_->scene();
    scene->clear();
    item_ = scene->addPixmap(pixmap);
    pixmap = QPixmap();
    scene->setSceneRect(item_->boundingRect());
    view_->set_covered(decoded.opaque ? item_->boundingRect() : QRectF());
    path_ = path;
    fit_to_window();
    emit pathChanged();
    return true;
}

void ImageViewerWidget::set_fit_mode(bool on) {
    fit_mode_ = on;
    // Nothing to scroll while the picture fits; bars would only take room.
    const Qt::ScrollBarPolicy bars = on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    view_->setHorizontalScrollBarPolicy(bars);
    view_->setVerticalScrollBarPolicy(bars);
}

void ImageViewerWidget::fit_to_window() {
    if (item_ == nullptr) return;
    set_fit_mode(true);
    const QSizeF picture = item_->boundingRect().size();
    const QSize port = view_->viewport()->size();
    double scale = 1.0;
    if (!port.isEmpty() && !picture.isEmpty()) {
        scale = std::min(port.width() / picture.width(), port.height() / picture.height());
        // A small picture is never enlarged.
        scale = std::min(scale, 1.0);
    }
    view_->setTransform(QTransform::fromScale(scale, scale));
    view_->centerOn(item_);
    apply_smoothing();
}

void ImageViewerWidget::zoom_actual() {
    if (item_ == nullptr) return;
    set_fit_mode(false);
    set_scale(1.0, QRectF(view_->viewport()->rect()).center());
    apply_smoothing();
}

void ImageViewerWidget::apply_smoothing() {
    const bool smooth = zoom() < 1.0;
    view_->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // The item sets the painter's hint from its own mode when it paints.
    if (item_ != nullptr) item_->setTransformationMode(smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

double ImageViewerWidget::zoom() const { return view_ != nullptr ? view_->transform().m11() : 1.0; }

void ImageViewerWidget::set_scale(double scale, const QPointF& anchor) {
    const QPointF scene_point = view_->viewportTransform().inverted().map(anchor);
    view_->setTransform(QTransform::fromScale(scale, scale));
    const QPointF shift = view_->viewportTransform().map(scene_point) - anchor;
    QScrollBar* across = view_->horizontalScrollBar();
    QScrollBar* down = view_->verticalScrollBar();
    across->setValue(across->value() + static_cast<int>(std::lround(shift.x())));
    down->setValue(down->value() + static_cast<int>(std::lround(shift.y())));
}

bool ImageViewerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_->viewport() || item_ == nullptr) return DocumentTab::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
        if (fit_mode_) {
            set_fit_mode(false);
            set_scale(1.0, static_cast<QMouseEvent*>(event)->position());
            apply_smoothing();
        } else {
            fit_to_window();
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (delta == 0) break;
        set_fit_mode(false);
        const double current = zoom();
        const double wanted = current * std::pow(kWheelBase, delta);
        const double next = std::clamp(wanted, std::min(current, kMinScale), std::max(current, kMaxScale));
        set_scale(next, wheel->position());
        apply_smoothing();
        return true;
    }
    case QEvent::Resize:
        if (fit_mode_) fit_to_window();
        break;
    default:
        break;
    }
    return DocumentTab::eventFilter(watched, event);
}

void ImageViewerWidget::copy() {
    if (!image_.isNull()) QGuiApplication::clipboard()->setImage(image_);
}

}  // namespace zun_app
