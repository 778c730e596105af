#include "app/help/window/help_window.h"

#include <QtGlobal>

namespace zun_app::help {

void open_help(const HelpTarget& target) {
    qInfo("help: open %s#%s", qUtf8Printable(target.slug), qUtf8Printable(target.anchor));
}

}  // namespace zun_app::help
