#include "app/format_views/image/image_viewer_widget.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstring>

#include "app/plugin_host/plugin_call_guard.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

ImageViewerWidget::ImageViewerWidget(QWidget* parent) : PlaceholderTab(parent) {
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(1, 1);
    column()->insertWidget(1, picture_, 0, Qt::AlignCenter);
}

bool ImageViewerWidget::load_file(const editor::LoadedPlugin* plugin, const std::filesystem::path& path) {
    if (plugin == nullptr || plugin->info == nullptr || plugin->info->image_read == nullptr) {
        failure_reason_ = "no image reader";
        return false;
    }
    std::string bytes;
    if (!read_regular(path, bytes)) return false;

    EditorImageRequest request{kMaxPixels};
    EditorImageResult result;
    std::memset(&result, 0, sizeof result);
    int code = 0;
    {
        PluginCallGuard turn(*plugin, PluginCaller::Gui);
        code = plugin->info->image_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &request,
                                        &result);
    }
    QImage decoded;
    const uint64_t stride = uint64_t{result.width} * 4;
    const bool sound = code == EDITOR_OK && result.pixels != nullptr && result.width > 0 && result.height > 0 &&
                       uint64_t{result.width} * result.height <= kMaxPixels && result.stride == stride &&
                       result.pixels_size >= stride * result.height;
    if (sound) {
        decoded = QImage(result.pixels, static_cast<int>(result.width), static_cast<int>(result.height),
                         static_cast<qsizetype>(stride), QImage::Format_RGBA8888)
                      .copy();
    }
    if (code == EDITOR_OK && result.free_image != nullptr) result.free_image(&result);
    if (decoded.isNull()) {
        failure_reason_ = "the picture could not be decoded";
        return false;
    }
    failure_reason_.clear();
    image_ = decoded;
    set_path(path);
    show_message(QStringLiteral("%1 × %2").arg(image_.width()).arg(image_.height()));
    show_scaled();
    return true;
}

void ImageViewerWidget::resizeEvent(QResizeEvent* event) {
    PlaceholderTab::resizeEvent(event);
    show_scaled();
}

void ImageViewerWidget::show_scaled() {
    if (image_.isNull()) return;
    const QSize room = size() - QSize(48, 96);
    QImage shown = image_;
    if (room.isValid() && (image_.width() > room.width() || image_.height() > room.height()))
        shown = image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture_->setPixmap(QPixmap::fromImage(shown));
}

}  // namespace zun_app
