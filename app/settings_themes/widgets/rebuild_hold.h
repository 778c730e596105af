// A scope guard for rebuilding a visible widget's children: while it lives
// the widget does not repaint, and before painting resumes the queued calls
// and layout requests of the new children are delivered, so the user never
// sees a half-built page.
#pragma once

class QWidget;

namespace zun_app {

class RebuildHold {
public:
    // Turns the widget's updates off when it is visible and they are on.
    explicit RebuildHold(QWidget* widget);
    // Only for a widget that was visible: delivers the posted meta-calls of
    // every descendant widget, then every posted layout request, then turns
    // updates back on if this hold turned them off.
    ~RebuildHold();
    RebuildHold(const RebuildHold&) = delete;
    RebuildHold& operator=(const RebuildHold&) = delete;

private:
    QWidget* widget_;
    bool active_ = false;
    bool suspended_ = false;
};

}  // namespace zun_app
