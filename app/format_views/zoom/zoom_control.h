// The compact toolbar segment that drives a ZoomModel: minus, the percentage
// (which opens the zoom menu) and plus. A hosting toolbar adds it to its
// layout and binds it to its model once.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "app/format_views/zoom/zoom_model.h"

class QToolButton;

namespace zun_app {

class ZoomMenu;

class ZoomControl : public QWidget {
    Q_OBJECT

public:
    // A press that dismissed the menu does not reopen it when it lands on the
    // percentage button: openings within this time of a closing are ignored.
    static constexpr int kReopenGuardMs = 200;

    explicit ZoomControl(QWidget* parent = nullptr);

    void bind(ZoomModel* model);
    void toggle_menu();
    void open_menu();
    void close_menu();
    void apply_theme();
    void retint_icons();

    bool menu_open() const { return menu_open_; }
    // The menu once it was first opened, else null.
    ZoomMenu* menu() const { return menu_; }

public slots:
    void on_model_changed(int zoom, zun_app::FitMode fit);

private:
    void menu_closed();

    QPointer<ZoomModel> model_;
    QToolButton* zoom_out_ = nullptr;
    QToolButton* zoom_pct_ = nullptr;
    QToolButton* zoom_in_ = nullptr;
    ZoomMenu* menu_ = nullptr;
    bool menu_open_ = false;
    QElapsedTimer since_close_;
};

}  // namespace zun_app
