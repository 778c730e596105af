#include "editor/workspace/index/storable_name.h"

#include "editor/encoding/utf8_sequence.h"

namespace editor {

bool is_storable_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    size_t i = 0;
    while (i < name.size()) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        if (byte == 0 || byte == '/') return false;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const encoding::Utf8Step step = encoding::detail::utf8_step(name, i);
        if (step.status != encoding::StepStatus::Ok) return false;
        i += step.length;
    }
    return true;
}

}  // namespace editor
