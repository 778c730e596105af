#include "editor/workspace/rules/storable_name.h"

#include "editor/encoding/utf8_sequence.h"

namespace editor {

bool is_storable_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    size_t k = 0;
    while (k < name.size()) {
        const char c = name[k];
        if (c == '\0' || c == '/') return false;
        if (static_cast<unsigned char>(c) < 0x80) {
            ++k;
            continue;
        }
        const encoding::Utf8Step step = encoding::detail::utf8_step(name, k);
        if (step.status != encoding::StepStatus::Ok) return false;
        k += step.length;
    }
    return true;
}

}  // namespace editor
