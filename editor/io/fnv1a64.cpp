#include "editor/io/fnv1a64.h"

namespace editor {

uint64_t fnv1a64_extend(uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= kFnv1a64Prime;
    }
    return hash;
}

}  // namespace editor
