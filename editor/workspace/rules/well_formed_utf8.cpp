#include "editor/workspace/rules/well_formed_utf8.h"

#include "editor/encoding/utf8_sequence.h"

namespace editor {

bool is_well_formed_utf8(std::string_view bytes) {
    for (size_t k = 0; k < bytes.size();) {
        if (static_cast<unsigned char>(bytes[k]) < 0x80) {
            ++k;
            continue;
        }
        const encoding::Utf8Step step = encoding::detail::utf8_step(bytes, k);
        if (step.status != encoding::StepStatus::Ok) return false;
        k += step.length;
    }
    return true;
}

}  // namespace editor
