#include "app/format_views/rich/paper/paper_text_edit.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/format_views/rich/codec/image_resources.h"
#include "app/format_views/rich/codec/layout_rest.h"
#include "app/format_views/rich/codec/sealed_html.h"
#include "app/format_views/rich/paper/picture_files.h"
#include "app/format_views/rich/paper/reading_colors.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "editor/io/regular_file.h"

namespace zun_app {
namespace {

constexpr int kWheelNotch = 120;
constexpr int kSheetInsets = 2 * PaperTextEdit::kTextInset;

int clamp_zoom(int percent) { return std::clamp(percent, PaperTextEdit::kMinZoom, PaperTextEdit::kMaxZoom); }

// A change of how the document is shown (its text insets, its pictures'
// sizes), not of what it says: outside the undo history when the document
// has none (switching undo off then loses nothing), else as one step; an
// unmodified document stays unmodified either way.
template <typename Change>
void apply_display_change(QTextDocument& document, Change&& change) {
    const bool modified = document.isModified();
    const bool history = document.availableUndoSteps() > 0 || document.availableRedoSteps() > 0;
    const bool pause = !history && document.isUndoRedoEnabled();
    if (pause) document.setUndoRedoEnabled(false);
    {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        change(cursor);
        cursor.endEditBlock();
    }
    if (pause) document.setUndoRedoEnabled(true);
    if (!modified) document.setModified(false);
}

QImage resource_image(const QVariant& value) {
    if (value.userType() == QMetaType::QImage) return qvariant_cast<QImage>(value);
    if (value.userType() == QMetaType::QPixmap) return qvariant_cast<QPixmap>(value).toImage();
    if (value.userType() == QMetaType::QByteArray) return QImage::fromData(value.toByteArray());
    return {};
}

}  // namespace

PaperTextEdit::PaperTextEdit(QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(true);
    viewport()->setAutoFillBackground(false);
    // The canvas beside the sheet is this widget's own area.
    setCursor(Qt::ArrowCursor);
    viewport()->setCursor(Qt::IBeamCursor);
    const double size = document()->defaultFont().pointSizeF();
    base_point_size_ = size > 0 ? size : 12.0;
    // loadResource below never reads a file: HTML may be parsed in place.
    document()->setProperty(kGuardedLoaderProperty, true);
    apply_reading_palette();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &PaperTextEdit::apply_reading_palette);
    // setHtml, setPlainText and clear give the document a new root frame
    // without the insets; they come back at once (such a document has no
    // undo history to lose).
    connect(document(), &QTextDocument::contentsChanged, this, &PaperTextEdit::ensure_text_insets);
    relayout_paper();
}

int PaperTextEdit::paper_width() const { return zoom_ * kSheetWidth / 100; }

QRect PaperTextEdit::sheet_rect() const {
    const QRect view = viewport()->geometry();
    return QRect(view.left(), 0, view.width(), height());
}

int PaperTextEdit::fit_width_percent() const {
    const QMargins margins = viewportMargins();
    const int width = viewport()->width() + margins.left() + margins.right();
    if (width < 1) return zoom_;
    return clamp_zoom(static_cast<int>(std::lround(width * 100.0 / kSheetWidth)));
}

int PaperTextEdit::fit_page_percent() const {
    const QMargins margins = viewportMargins();
    const int width = viewport()->width() + margins.left() + margins.right();
    const int height = viewport()->height();
    if (width < 1 || height < 1) return zoom_;
    const double fit = std::min(width * 100.0 / kSheetWidth, height * 100.0 / kPageHeight);
    return clamp_zoom(static_cast<int>(std::lround(fit)));
}

void PaperTextEdit::set_zoom_percent(int percent) {
    const int zoom = clamp_zoom(percent);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    const bool modified = document()->isModified();
    {
        // The new font and the new sheet width are laid out once: the font
        // changes while the layout rests, and the width (the viewport's, when
        // it changes) wakes it.
        LayoutRest rest(*document());
        apply_zoom_font();
        relayout_paper();
    }
    if (!modified) document()->setModified(false);
    constrain_images();
    viewport()->update();
    emit zoomChanged(zoom_);
}

void PaperTextEdit::apply_zoom_font() {
    QFont font = document()->defaultFont();
    font.setPointSizeF(base_point_size_ * zoom_ / 100.0);
    document()->setDefaultFont(font);
}

void PaperTextEdit::relayout_paper() {
    const QMargins margins = viewportMargins();
    const int available = viewport()->width() + margins.left() + margins.right();
    const int sheet = paper_width();
    const int left = std::max(0, (available - sheet) / 2);
    const int right = std::max(0, available - sheet - left);
    if (margins.left() != left || margins.right() != right || margins.top() != 0 || margins.bottom() != 0)
        setViewportMargins(left, 0, right, 0);
    ensure_text_insets();
}

void PaperTextEdit::ensure_text_insets() {
    QTextDocument& document = *this->document();
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    if (format.leftMargin() == kTextInset && format.rightMargin() == kTextInset && format.topMargin() == kTopMargin)
        return;
    format.setLeftMargin(kTextInset);
    format.setRightMargin(kTextInset);
    format.setTopMargin(kTopMargin);
    apply_display_change(document, [&](QTextCursor&) { document.rootFrame()->setFrameFormat(format); });
}

void PaperTextEdit::constrain_images() {
    QTextDocument& document = *this->document();
    // The document's formats tell at once whether it holds any picture; a
    // long book without one is not walked at every zoom step.
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.begin(), formats.end(), [](const QTextFormat& f) { return f.isImageFormat(); })) return;
    const int widest = std::max(paper_width(), kSheetInsets + 1) - kSheetInsets;
    struct Change {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Change> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) continue;
            QTextImageFormat image = format.toImageFormat();
            const QImage picture =
                resource_image(document.resource(QTextDocument::ImageResource, QUrl(image.name())));
            // A missing picture (shown as the placeholder) keeps its format.
            if (picture.width() <= 0 || picture.cacheKey() == placeholder_image().cacheKey()) continue;
            const double width = std::min(widest, picture.width());
            const double height =
                picture.height() < 1 ? image.height() : width / picture.width() * picture.height();
            // Only what changes is applied: repeated calls leave the
            // document alone.
            if (image.hasProperty(QTextFormat::ImageWidth) && image.width() == width &&
                image.hasProperty(QTextFormat::ImageHeight) && image.height() == height)
                continue;
            image.setWidth(width);
            image.setHeight(height);
            changes.push_back({fragment.position(), fragment.length(), image});
        }
    }
    if (changes.empty()) return;
    apply_display_change(document, [&](QTextCursor& cursor) {
        for (const Change& change : changes) {
            cursor.setPosition(change.position);
            cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(change.format);
        }
    });
}

void PaperTextEdit::apply_reading_palette() {
    const ReadingColors colors = reading_colors(ThemeManager::instance().tokens());
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, colors.ink);
    }
    setPalette(palette);
    update();
    viewport()->update();
}

bool PaperTextEdit::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint: {
        // Only the canvas beside the sheet is this widget's own.
        QPainter painter(this);
        painter.fillRect(rect(), reading_colors(ThemeManager::instance().tokens()).canvas);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // Presses on the canvas itself; one the viewport passed up (it lies
        // within the viewport) goes on as usual.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (viewport()->geometry().contains(mouse->position().toPoint())) return QTextEdit::event(event);
        forward_to_viewport(mouse);
        return true;
    }
    case QEvent::Resize: {
        const bool handled = QTextEdit::event(event);
        relayout_paper();
        emit viewportResized();
        return handled;
    }
    default:
        return QTextEdit::event(event);
    }
}

void PaperTextEdit::forward_to_viewport(QMouseEvent* event) {
    // A click on the canvas acts on the nearest point of the sheet.
    QWidget* view = viewport();
    if (view->width() < 1 || view->height() < 1) return;
    const QPointF local = view->mapFrom(this, event->position());
    const QPointF inside(std::clamp(local.x(), 0.0, view->width() - 1.0), std::clamp(local.y(), 0.0, view->height() - 1.0));
    QMouseEvent copy(event->type(), inside, view->mapToGlobal(inside), event->button(), event->buttons(),
                     event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(view, &copy);
    event->setAccepted(copy.isAccepted());
}

bool PaperTextEdit::viewportEvent(QEvent* event) {
    const bool handled = QTextEdit::viewportEvent(event);
    // The viewport changes width when the scroll bar comes or goes.
    if (event->type() == QEvent::Resize) relayout_paper();
    return handled;
}

void PaperTextEdit::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // The widget's font reaches the document as its default font: the zoom
    // is applied on top of it again.
    if (event->type() == QEvent::FontChange) {
        const double size = font().pointSizeF();
        base_point_size_ = size > 0 ? size : 12.0;
        apply_zoom_font();
    }
}

void PaperTextEdit::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), reading_colors(ThemeManager::instance().tokens()).paper);
    }
    QTextEdit::paintEvent(event);
}

void PaperTextEdit::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTextEdit::wheelEvent(event);
        return;
    }
    const int dy = event->angleDelta().y();
    if (dy != 0) emit ctrlWheelZoomed(std::abs(dy) >= kWheelNotch ? dy / kWheelNotch : (dy > 0 ? 1 : -1));
    event->accept();
}

void PaperTextEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty()) {
            emit linkActivated(href);
            viewport()->setCursor(Qt::IBeamCursor);
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void PaperTextEdit::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    const bool link = (event->modifiers() & Qt::ControlModifier) && !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void PaperTextEdit::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) viewport()->setCursor(Qt::IBeamCursor);
    QTextEdit::keyReleaseEvent(event);
}

bool PaperTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    if (source->hasImage()) return true;
    if (source->hasUrls()) {
        const QList<QUrl> urls = source->urls();
        return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), is_picture_file);
    }
    return QTextEdit::canInsertFromMimeData(source);
}

void PaperTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasUrls() && insert_picture_files(source->urls())) return;
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull() && image.save(&buffer, "PNG")) emit imageInsertRequested(bytes, QStringLiteral("image/png"));
        return;
    }
    if (source->hasHtml() && acceptRichText()) {
        // Pasted HTML names pictures of the page it came from: they are
        // sealed before the document lays them out.
        SealedHtml sealed(*document());
        sealed.parse(source->html());
        QTextCursor cursor = textCursor();
        cursor.insertFragment(sealed.fragment());
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

bool PaperTextEdit::insert_picture_files(const QList<QUrl>& urls) {
    // A list without any picture file is not a picture drop: a copied link
    // or path is pasted as text.
    if (std::none_of(urls.begin(), urls.end(), is_picture_file)) return false;
    for (const QUrl& url : urls) {
        if (!is_picture_file(url)) continue;
        const QString path = url.toLocalFile();
        const QString name = QFileInfo(path).fileName();
        editor::RegularFile file;
        std::string error;
        if (!file.open(QFile::encodeName(path).toStdString(), &error)) {
            // A FIFO or device is refused at once; a file that does not
            // open is skipped quietly.
            if (error == "not a regular file")
                emit statusMessage(tr("%1 was not inserted: it is not a regular file.").arg(name));
            continue;
        }
        if (file.size() > static_cast<uint64_t>(kMaxPictureFileBytes)) {
            emit statusMessage(tr("%1 was not inserted: pictures over 64 MiB are not inserted.").arg(name));
            continue;
        }
        std::string bytes;
        if (!file.read_all(bytes, nullptr)) continue;
        if (bytes.size() > static_cast<size_t>(kMaxPictureFileBytes)) {
            emit statusMessage(tr("%1 was not inserted: pictures over 64 MiB are not inserted.").arg(name));
            continue;
        }
        emit imageInsertRequested(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                  picture_mime_for_path(path));
    }
    return true;
}

QVariant PaperTextEdit::loadResource(int type, const QUrl&) {
    if (type == QTextDocument::ImageResource) return placeholder_image();
    return QByteArray();
}

}  // namespace zun_app
