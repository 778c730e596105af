// Updates in a window: the update pill in the status bar, shown while an
// update is ready to install, and the install of a ready update after the
// question about unsaved changes everywhere.
#pragma once

#include <QObject>

#include "app/updates/service/update_service.h"

class QMainWindow;
class QToolButton;

namespace zun_app {

class CloseRoad;

class WindowUpdates : public QObject {
    Q_OBJECT

public:
    static constexpr int kUpdatePillTextWidth = 220;

    // Adds the pill to the window's status bar.
    WindowUpdates(QMainWindow& window, CloseRoad& close, QObject* parent = nullptr);

    // Follows the update service from now on and starts its schedule, where
    // updates are supported and no self-test runs.
    void start_service();

    QToolButton* update_pill() const { return pill_; }
    void apply_update_pill_theme();
    // Shows, hides and labels the update pill from the update service.
    void refresh_update_pill();
    // The settings page's update button: downloads, then installs once ready.
    void on_update_requested();
    void on_update_state(updates::State state);
    // The guarded install of a ready update: false while one runs, when the
    // unsaved-changes question is cancelled or the install does not start.
    bool install_update();
    // Help > Check for Updates… and the pill.
    void on_action_check_updates();

private:
    void run_install_sequence();

    QMainWindow& window_;
    CloseRoad& close_;
    QToolButton* pill_ = nullptr;
    bool install_when_ready_ = false;
    bool install_in_progress_ = false;
};

}  // namespace zun_app
