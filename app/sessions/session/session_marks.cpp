#include "app/sessions/session/session_marks.h"

#include <QSettings>

namespace zun_app::session {

namespace {
constexpr char kCleanShutdownKey[] = "session/cleanShutdown";
}

bool was_clean_shutdown() { return QSettings().value(kCleanShutdownKey, true).toBool(); }

bool mark_running() {
    QSettings settings;
    const bool previous = settings.value(kCleanShutdownKey, true).toBool();
    settings.setValue(kCleanShutdownKey, false);
    settings.sync();
    return previous;
}

void mark_clean_shutdown() {
    QSettings settings;
    settings.setValue(kCleanShutdownKey, true);
    settings.sync();
}

}  // namespace zun_app::session
