#include "app/sessions/session/session_records.h"

namespace zun_app::session {

void clear() {}
void drop_tabs(const QStringList&) {}
void RecordCache::forget(const QString&) {}

}  // namespace zun_app::session
