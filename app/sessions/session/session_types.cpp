#include "app/sessions/session/session_types.h"

namespace zun_app::session {

QString tab_key(const TabRecord& record) {
    if (!record.path.isEmpty()) return record.path;
    if (!record.recovery.isEmpty()) return QLatin1String(kRecoveryKeyPrefix) + record.recovery;
    return {};
}

bool is_recovery_key(const QString& key) { return key.startsWith(QLatin1String(kRecoveryKeyPrefix)); }

}  // namespace zun_app::session
