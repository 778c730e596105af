// An image tab.
//
// Stand-in for the image viewer: it decodes the file through the claiming
// image plug-in and shows the picture at its size (scaled down to fit),
// without zoom, panning or the status read-outs of the full viewer.
#pragma once

#include <QImage>

#include "app/format_views/placeholder/placeholder_tab.h"

class QLabel;

namespace editor {
struct LoadedPlugin;
}

namespace zun_app {

class ImageViewerWidget : public PlaceholderTab {
    Q_OBJECT

public:
    // Most pixels a picture may have (width x height).
    static constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

    explicit ImageViewerWidget(QWidget* parent = nullptr);

    // True when `plugin` decoded the picture of `path` and it is shown.
    bool load_file(const editor::LoadedPlugin* plugin, const std::filesystem::path& path);

    const QImage& image() const { return image_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show_scaled();

    QImage image_;
    QLabel* picture_ = nullptr;
};

}  // namespace zun_app
