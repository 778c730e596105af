#include "app/search_panel/worker/search_records.h"

namespace zun_app {

void register_search_records() {
    static const bool registered = [] {
        qRegisterMetaType<MatchedFile>();
        qRegisterMetaType<QList<MatchedFile>>();
        qRegisterMetaType<LineRequest>();
        qRegisterMetaType<QList<LineRequest>>();
        qRegisterMetaType<LoadedLine>();
        qRegisterMetaType<QList<LoadedLine>>();
        return true;
    }();
    (void)registered;
}

}  // namespace zun_app
