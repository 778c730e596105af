#include "app/search_panel/rules/file_sets.h"

#include <mutex>

namespace zun_app::file_sets {

namespace {
std::mutex& patterns_lock() {
    static std::mutex lock;
    return lock;
}
QStringList& stored_patterns() {
    static QStringList patterns;
    return patterns;
}
}  // namespace

void set_document_patterns(const QStringList& patterns) {
    std::lock_guard guard(patterns_lock());
    stored_patterns() = patterns;
}

QStringList document_patterns() {
    std::lock_guard guard(patterns_lock());
    return stored_patterns();
}

}  // namespace zun_app::file_sets
