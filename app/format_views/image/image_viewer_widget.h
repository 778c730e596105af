// The read-only tab of picture files. An image plug-in decodes the file
// (plugin_image_decoder.h); the tab keeps its own RGBA8888 copy and shows it
// in a graphics view over a checkerboard. The picture fits the window
// (never enlarged) until the user zooms: Ctrl+0 shows it 1:1, Ctrl+1 fits it
// again, the wheel zooms about the pointer between 2 % and 3200 %, a
// double-click toggles between fitting and 1:1, and dragging pans. Smooth
// scaling is on exactly while the picture is shown smaller than 1:1.
//
// Never dirty, never saved; Copy puts the picture on the clipboard.
#pragma once

#include <QImage>
#include <QSize>

#include <filesystem>

#include "app/editor_tab/tab/document_tab.h"

class QGraphicsPixmapItem;
class QPointF;

namespace editor {
struct LoadedPlugin;
}

namespace zun_app {

class CheckerView;

class ImageViewerWidget : public DocumentTab {
    Q_OBJECT

public:
    // The wheel's scale bounds, which a scale already beyond is not pulled
    // back to.
    static constexpr double kMinScale = 0.02;
    static constexpr double kMaxScale = 32.0;

    explicit ImageViewerWidget(QWidget* parent = nullptr);
    ~ImageViewerWidget() override;

    // Decodes `path` through `plugin` and shows it, fitted to the window;
    // false, with the tab as it was, when the plug-in is missing, the file
    // cannot be read or is over 128,000,000 bytes, or the plug-in refuses it
    // or answers with a picture that does not fit its rows.
    bool load_file(const editor::LoadedPlugin* plugin, const std::filesystem::path& path);

    // Fit mode: the picture follows the window, never above 1:1.
    void fit_to_window();
    // Leaves fit mode and shows the picture 1:1.
    void zoom_actual();
    // Smooth scaling exactly while the scale is below 1.
    void apply_smoothing();
    // The view's horizontal scale.
    double zoom() const;
    bool fit_mode() const { return fit_mode_; }

    const QImage& image() const { return image_; }
    // The picture's size in its file; (-1, -1) before a load.
    QSize source_size() const { return source_size_; }
    CheckerView* view() const { return view_; }

    // DocumentTab.
    bool can_recover() const override { return false; }
    bool recovery_decision_pending() const override { return false; }
    bool is_dirty() const override { return false; }
    bool is_read_only() const override { return true; }
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }
    bool save() override { return false; }
    bool save_as(const std::filesystem::path&) override { return false; }
    bool last_save_cancelled() const override { return false; }
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override;
    void paste() override {}
    void select_all() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scales the view to `scale`, keeping the scene point under the
    // viewport point `anchor` where it is.
    void set_scale(double scale, const QPointF& anchor);
    void set_fit_mode(bool on);

    CheckerView* view_ = nullptr;
    QGraphicsPixmapItem* item_ = nullptr;
    QImage image_;
    QSize source_size_{-1, -1};
    std::filesystem::path path_;
    bool fit_mode_ = true;
};

}  // namespace zun_app
