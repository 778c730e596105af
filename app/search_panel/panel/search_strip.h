// The two-pixel strip at the top of the find-in-files panel while a search
// runs: filled over the known fraction of the work, or, while no progress is
// known, a quarter-width segment that slides from the left edge out at the
// right. Its timer runs only while it is active, indeterminate and shown.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace zun_app {

class SearchStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTickMs = 30;
    static constexpr double kPhaseStep = 0.02;

    explicit SearchStrip(QWidget* parent = nullptr);
    ~SearchStrip() override;

    void set_color(const QColor& color);
    // A fraction of 0 or more fills that part of the width (1 and above the
    // whole); a negative one means no progress is known. Also the dynamic
    // property "fraction".
    void set_fraction(double fraction);
    void set_active(bool active);

    QColor color() const { return color_; }
    double fraction() const { return fraction_; }
    double phase() const { return phase_; }
    bool active() const { return active_; }
    bool animating() const { return timer_.isActive(); }
    // The filled part of the strip, in its own coordinates.
    QRect bar_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply_animation();
    void tick();

    QTimer timer_;
    QColor color_;
    double fraction_ = -1.0;
    double phase_ = 0.0;
    bool active_ = false;
};

}  // namespace zun_app
