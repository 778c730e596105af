// The painted zoom popup: zoom in, zoom out and actual size, six preset
// percentages, the two fit modes and a footer hint. It shows without taking
// activation and, while shown, watches the application's events: Escape, or
// a press outside its frame, dismisses it (the press still reaches its
// target). It reports choices by signals and binds no keys itself.
#pragma once

#include <QRect>
#include <QWidget>

#include "app/settings_themes/widgets/floating_card.h"

#include "app/format_views/zoom/zoom_model.h"

namespace zun_app {

class ZoomMenu : public FloatingCard {
    Q_OBJECT

public:
    static constexpr int kWidth = 238;
    static constexpr int kHeight = 227;

    explicit ZoomMenu(QWidget* parent = nullptr);
    ~ZoomMenu() override;

    // The zoom and fit mode shown; repaints.
    void set_state(int zoom, FitMode fit);

    QSize sizeHint() const override { return {kWidth, kHeight}; }

    // The fixed layout, in the menu's own coordinates.
    static int total_height() { return kHeight; }
    static int div1_y() { return 90; }
    static int preset_top() { return 98; }
    static int div2_y() { return 128; }
    static int div3_y() { return 191; }
    static int footer_top() { return 200; }
    static QRect top_row_rect(int row);
    static QRect fit_row_rect(int row);
    static QRect preset_rect(int index);
    // The preset nearest to the zoom shown (the smaller one on a tie).
    int nearest_preset_index() const;


signals:
    void stepUp();
    void stepDown();
    void actualSize();
    void presetChosen(int percent);
    void fitChosen(zun_app::FitMode mode);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:

    int shown_zoom_ = 100;
    FitMode shown_fit_ = FitMode::None;
    int hover_row_ = -1;
    int hover_fit_ = -1;
    int hover_preset_ = -1;
};

}  // namespace zun_app
