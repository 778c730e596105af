#include "app/updates/service/update_service.h"

namespace zun_app::updates {

UpdateService& UpdateService::instance() {
    static UpdateService service;
    return service;
}

void UpdateService::start_scheduler() {}
void UpdateService::discard_cached_downloads() {}
void UpdateService::download() { ++download_calls_; }
bool UpdateService::install_and_restart() {
    ++install_calls_;
    return false;
}

void UpdateService::set_state_for_test(State state, const QString& version) {
    state_ = state;
    version_ = version;
    emit stateChanged(state);
}

}  // namespace zun_app::updates
