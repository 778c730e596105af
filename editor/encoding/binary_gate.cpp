#include "editor/encoding/binary_gate.h"

#include <algorithm>
#include <cstring>

namespace editor {

namespace {

bool begins_with(std::string_view bytes, std::string_view mark) {
    return bytes.size() >= mark.size() && bytes.substr(0, mark.size()) == mark;
}

}  // namespace

bool looks_binary(std::string_view bytes) {
    const size_t scanned = std::min(bytes.size(), kBinarySniffBytes);
    return scanned != 0 && std::memchr(bytes.data(), '\0', scanned) != nullptr;
}

bool has_text_bom(std::string_view bytes) {
    using namespace std::string_view_literals;
    return begins_with(bytes, "\xFF\xFE\0\0"sv) || begins_with(bytes, "\0\0\xFE\xFF"sv) ||
           begins_with(bytes, "\xEF\xBB\xBF"sv) || begins_with(bytes, "\xFF\xFE"sv) ||
           begins_with(bytes, "\xFE\xFF"sv);
}

bool should_ask_binary(bool forced_text, bool plugin_reads_extension, std::string_view bytes) {
    return !forced_text && !plugin_reads_extension && !has_text_bom(bytes) && looks_binary(bytes);
}

BinaryGateAction binary_gate_action(bool restoring_session, bool forced_text, bool plugin_reads_extension,
                                    std::string_view bytes) {
    if (!should_ask_binary(forced_text, plugin_reads_extension, bytes)) return BinaryGateAction::OpenAsText;
    return restoring_session ? BinaryGateAction::Skip : BinaryGateAction::AskUser;
}

}  // namespace editor
