#include "editor/workspace/index/segment_file.h"

#include "editor/workspace/rules/storable_name.h"

namespace editor::cidx {

bool is_storable_path(std::string_view path) {
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!is_storable_name(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace editor::cidx
