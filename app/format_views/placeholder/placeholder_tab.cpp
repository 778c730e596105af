// Interim stand-in (replaced by the open-road work): see placeholder_tab.h.
#include "app/format_views/placeholder/placeholder_tab.h"

#include <system_error>

namespace zun_app {

bool PlaceholderTab::load_file(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    path_ = path;
    emit pathChanged();
    return true;
}

void PlaceholderTab::set_dirty(bool dirty) {
    if (dirty_ == dirty) return;
    dirty_ = dirty;
    emit dirtyChanged(dirty);
}

}  // namespace zun_app
