#include "app/projects/defender/defender_helper.h"

namespace zun_app::defender {

HelperResult NoDefenderHelper::run(const QStringList&) { return HelperResult{2, {}}; }

RunningMode NoDefenderHelper::running_mode() { return RunningMode::Absent; }

}  // namespace zun_app::defender
