#include "app/format_views/rich/dialogs/image_dialog.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "app/format_views/rich/codec/image_decode.h"
#include "app/format_views/rich/dialogs/image_drop_zone.h"
#include "app/format_views/rich/glyphs/doc_glyphs.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/paper/picture_files.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "editor/io/regular_file.h"

namespace zun_app {
namespace {

// The first URL of `data` that is a local picture file; empty when none is.
QString first_picture_path(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    const auto found = std::find_if(urls.begin(), urls.end(), is_picture_file);
    return found != urls.end() ? found->toLocalFile() : QString();
}

// The whole file, when it is a regular file within the picture limit.
bool read_picture_file(const QString& path, QByteArray& bytes) {
    editor::RegularFile file;
    if (!file.open(QFile::encodeName(path).toStdString(), nullptr)) return false;
    if (file.size() > static_cast<uint64_t>(PaperTextEdit::kMaxPictureFileBytes)) return false;
    std::string raw;
    if (!file.read_all(raw, nullptr) || raw.size() > static_cast<size_t>(PaperTextEdit::kMaxPictureFileBytes))
        return false;
    bytes = QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
    return true;
}

}  // namespace

ImageDialog::ImageDialog(QWidget* parent) : RichDialogCard(kCardWidth, parent) {
    setAcceptDrops(true);
    set_header(doc_icon(DocGlyph::Image, ThemeManager::instance().tokens().accent, 15), tr("Insert image"), QString());
    zone_ = new ImageDropZone(this);
    zone_->set_click_callback([this] { choose_file(); });
    add_body_widget(zone_);
    file_ = add_field(tr("File"), true);
    file_->setReadOnly(true);
    file_->setPlaceholderText(tr("no file selected"));
    caption_ = add_field(tr("Caption / alt"), false, tr("shown under the figure and goes into the format's markup"));
    set_footer(tr("Esc — cancel · Enter — insert"), tr("Insert"));
    primary_button()->setEnabled(false);
}

QString ImageDialog::caption() const { return caption_->text().trimmed(); }

void ImageDialog::choose_file() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose image"), QString(),
                                                      tr("Images (*.png *.jpg *.jpeg *.webp *.svg *.gif)"));
    if (!path.isEmpty()) load_path(path);
}

void ImageDialog::load_path(const QString& path) {
    const QString mime = picture_mime_for_path(path);
    if (mime.isEmpty()) return;
    QByteArray bytes;
    if (!read_picture_file(path, bytes)) {
        fail_load();
        return;
    }
    const QImage image = decode_picture(bytes, mime);
    if (image.isNull()) {
        fail_load();
        return;
    }
    set_loaded(bytes, mime,
               tr("%1 · %2 · %3×%4")
                   .arg(QFileInfo(path).fileName(), human_size(bytes.size()))
                   .arg(image.width())
                   .arg(image.height()));
}

void ImageDialog::set_loaded(const QByteArray& bytes, const QString& mime, const QString& label) {
    bytes_ = bytes;
    mime_ = mime;
    file_->setText(label);
    primary_button()->setEnabled(!bytes_.isEmpty());
}

void ImageDialog::fail_load() {
    bytes_.clear();
    mime_.clear();
    file_->setText(tr("⚠ failed to load image"));
    primary_button()->setEnabled(false);
}

QString ImageDialog::human_size(qint64 bytes) {
    const double kb = static_cast<double>(bytes) / 1024.0;
    if (kb < 1024.0) return tr("%1 KB").arg(kb, 0, 'f', kb < 10.0 ? 1 : 0);
    return tr("%1 MB").arg(kb / 1024.0, 0, 'f', 1);
}

void ImageDialog::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasImage() || !first_picture_path(data).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ImageDialog::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const QString path = first_picture_path(data);
    if (!path.isEmpty()) {
        load_path(path);
        event->acceptProposedAction();
        return;
    }
    if (!data->hasImage()) return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return;
    set_loaded(png, QStringLiteral("image/png"),
               tr("%1 · %2×%3").arg(human_size(png.size())).arg(image.width()).arg(image.height()));
    event->acceptProposedAction();
}

}  // namespace zun_app
