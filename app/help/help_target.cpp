#include "app/help/help_target.h"

namespace zun_app::help {

void register_help_target_type() {
    static const int id = qRegisterMetaType<HelpTarget>("zun_app::help::HelpTarget");
    (void)id;
}

}  // namespace zun_app::help
