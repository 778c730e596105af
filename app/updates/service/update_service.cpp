#include "app/updates/service/update_service.h"

#include <QSettings>

namespace zun_app::updates {

Interval interval_from_string(std::string_view text) {
    if (text == "day") return Interval::Day;
    if (text == "month") return Interval::Month;
    return Interval::Week;
}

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

void UpdateService::check(Trigger trigger) {
    ++check_calls_;
    trigger_ = trigger;
}

int64_t UpdateService::last_check_ms() const { return QSettings().value(QLatin1String(kLastCheckKey)).toLongLong(); }

void UpdateService::set_details_for_test(int percent, const QString& os_requirement, const QString& error_text) {
    os_requirement_ = os_requirement;
    error_text_ = error_text;
    if (percent == percent_) return;
    percent_ = percent;
    emit progressChanged(percent);
}

void UpdateService::set_state_for_test(State state, const QString& version) {
    state_ = state;
    version_ = version;
    emit stateChanged(state);
}

}  // namespace zun_app::updates
