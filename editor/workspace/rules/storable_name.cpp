#include "editor/workspace/rules/storable_name.h"

#include "editor/workspace/rules/well_formed_utf8.h"

namespace editor {

bool is_storable_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos) return false;
    return is_well_formed_utf8(name);
}

}  // namespace editor
