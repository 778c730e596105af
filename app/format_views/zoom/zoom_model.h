// The zoom vocabulary the rich-document tab and the PDF viewer share: a
// percentage between 50 and 400 and a fit mode. The model applies every zoom
// command with one clamping and stepping rule and tells its view and its
// controls about each change; a view asked to fit (fitRequested) computes the
// percentage and hands it back through set_fit_percent. Nothing persists.
#pragma once

#include <QMetaType>
#include <QObject>

#include <array>

namespace zun_app {

enum class FitMode : int {
    None = 0,   // a fixed percentage
    Width = 1,  // the page width fills the viewport
    Page = 2,   // the whole page is visible
};

class ZoomModel : public QObject {
    Q_OBJECT

public:
    static constexpr int kMinPercent = 50;
    static constexpr int kMaxPercent = 400;
    static constexpr std::array<int, 6> kPresets{50, 75, 100, 125, 150, 200};

    explicit ZoomModel(QObject* parent = nullptr);

    int zoom_percent() const { return zoom_percent_; }
    FitMode fit() const { return fit_; }

    static int clamp_percent(int percent);

public slots:
    // Sets both; emits changed unless both already hold these values.
    void commit(int percent, zun_app::FitMode mode);
    // The next multiple of 10 above (below) the percentage, fit None.
    void step_up();
    void step_down();
    void set_zoom(int percent);
    void actual_size();
    // Smooth zoom by Ctrl+wheel notches: 1.05 per notch; 0 does nothing.
    void apply_wheel(int notches);
    // Enters or renews a fit mode; None acts as actual_size().
    void request_fit(zun_app::FitMode mode);
    // The percentage the view computed for the active fit mode; ignored
    // while the mode is None.
    void set_fit_percent(int percent);

signals:
    void changed(int zoom, zun_app::FitMode fit);
    void fitRequested(zun_app::FitMode mode);

private:
    // The rule of the commands that set a fixed percentage.
    void set_fixed(int percent);

    int zoom_percent_ = 100;
    FitMode fit_ = FitMode::None;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::FitMode)
