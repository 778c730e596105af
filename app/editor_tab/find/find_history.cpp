#include "app/editor_tab/find/find_history.h"

namespace zun_app {

FindHistory& FindHistory::instance() {
    static FindHistory history;
    return history;
}

void FindHistory::push(QList<QString>& list, const QString& text) {
    if (text.isEmpty()) return;
    list.removeAll(text);
    list.prepend(text);
    while (list.size() > kMaxEntries) list.removeLast();
}

}  // namespace zun_app
