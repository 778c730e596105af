#include "app/format_views/zoom/zoom_model.h"

#include <algorithm>
#include <cmath>

namespace zun_app {

ZoomModel::ZoomModel(QObject* parent) : QObject(parent) { qRegisterMetaType<FitMode>(); }

int ZoomModel::clamp_percent(int percent) { return std::clamp(percent, kMinPercent, kMaxPercent); }

void ZoomModel::commit(int percent, FitMode mode) {
    const int zoom = clamp_percent(percent);
    if (zoom == zoom_percent_ && mode == fit_) return;
    zoom_percent_ = zoom;
    fit_ = mode;
    emit changed(zoom_percent_, fit_);
}

void ZoomModel::set_fixed(int percent) {
    const int zoom = clamp_percent(percent);
    if (zoom == zoom_percent_ && fit_ == FitMode::None) return;
    zoom_percent_ = zoom;
    fit_ = FitMode::None;
    emit changed(zoom_percent_, fit_);
}

void ZoomModel::step_up() { set_fixed(zoom_percent_ / 10 * 10 + 10); }

void ZoomModel::step_down() { set_fixed((zoom_percent_ - 1) / 10 * 10); }

void ZoomModel::set_zoom(int percent) { set_fixed(percent); }

void ZoomModel::actual_size() { set_fixed(100); }

void ZoomModel::apply_wheel(int notches) {
    if (notches == 0) return;
    const double zoom = std::pow(1.05, notches) * zoom_percent_;
    // Far beyond the bounds the double is clamped before it becomes an int.
    set_fixed(static_cast<int>(std::lround(std::clamp(zoom, 0.0, 1e6))));
}

void ZoomModel::request_fit(FitMode mode) {
    if (mode == FitMode::None) {
        actual_size();
        return;
    }
    if (mode != fit_) {
        fit_ = mode;
        emit changed(zoom_percent_, fit_);
    }
    emit fitRequested(mode);
}

void ZoomModel::set_fit_percent(int percent) {
    if (fit_ == FitMode::None) return;
    const int zoom = clamp_percent(percent);
    if (zoom == zoom_percent_) return;
    zoom_percent_ = zoom;
    emit changed(zoom_percent_, fit_);
}

}  // namespace zun_app
