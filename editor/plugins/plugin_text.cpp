#include "editor/plugins/plugin_text.h"

#include <cstring>

namespace editor {

std::string_view descriptor_text(const char* text) {
    return bounded_text(text, kMaxDescriptorText);
}

std::string_view bounded_text(const char* data, size_t size) {
    if (data == nullptr) return {};
    return std::string_view(data, ::strnlen(data, size));
}

std::string_view buffer_text(const EditorBuffer& buffer) {
    return bounded_text(reinterpret_cast<const char*>(buffer.data), buffer.size);
}

bool list_contains(const char* const* list, std::string_view key) {
    if (list == nullptr) return false;
    for (size_t i = 0; i < kMaxDescriptorListEntries && list[i] != nullptr; ++i) {
        if (descriptor_text(list[i]) == key) return true;
    }
    return false;
}

}  // namespace editor
