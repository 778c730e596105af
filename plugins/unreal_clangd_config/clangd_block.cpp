#include "clangd_block.h"

namespace ue {

namespace {

constexpr std::string_view kBeginTail = " (generated; stamp=";

// A YAML single-quoted item, with Windows separators made forward slashes.
void append_item(std::string& out, std::string_view argument) {
    out += "    - '";
    for (const char c : argument) {
        if (c == '\\') out += '/';
        else if (c == '\'') out += "''";
        else out += c;
    }
    out += "'\n";
}

}  // namespace

std::string render_block(const CompileModel& model, uint64_t stamp) {
    std::string block;
    block += kBeginMarker;
    block += kBeginTail;
    block += std::to_string(stamp);
    block += ") \xE2\x80\x94 do not edit\n";  // U+2014 EM DASH
    block += "---\nCompileFlags:\n  Compiler: clang-cl\n  Add:\n";
    append_item(block, "-ferror-limit=0");
    for (const std::string& flag : model.flags) append_item(block, flag);
    if (!model.definitions_header.empty()) append_item(block, "/FI" + model.definitions_header);
    for (const std::string& folder : model.include_dirs) append_item(block, "/I" + folder);
    block += kEndMarker;
    block += '\n';
    return block;
}

size_t find_begin_marker(std::string_view text) {
    for (size_t at = text.find(kBeginMarker); at != std::string_view::npos;
         at = text.find(kBeginMarker, at + 1)) {
        const bool line_start = at == 0 || text[at - 1] == '\n';
        if (line_start && text.substr(at + kBeginMarker.size(), kBeginTail.size()) == kBeginTail) return at;
    }
    return std::string_view::npos;
}

std::optional<std::string> merge_block(std::string_view old_text, std::string_view block) {
    const size_t begin = find_begin_marker(old_text);
    if (begin != std::string_view::npos) {
        const size_t end = old_text.find(kEndMarker, begin + kBeginMarker.size());
        if (end == std::string_view::npos) return std::nullopt;
        size_t after = end + kEndMarker.size();
        if (after < old_text.size() && old_text[after] == '\n') ++after;
        std::string merged(old_text.substr(0, begin));
        merged += block;
        merged += old_text.substr(after);
        return merged;
    }
    std::string merged(old_text);
    if (!merged.empty()) {
        if (merged.back() != '\n') merged += '\n';
        merged += '\n';
    }
    merged += block;
    return merged;
}

uint64_t extract_stamp(std::string_view text) {
    const size_t begin = find_begin_marker(text);
    if (begin == std::string_view::npos) return 0;
    size_t at = begin + kBeginMarker.size() + kBeginTail.size();
    uint64_t stamp = 0;
    bool any = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        if (stamp > (UINT64_MAX - digit) / 10) return 0;  // a number this long is no stamp of ours
        stamp = stamp * 10 + digit;
        any = true;
    }
    return any ? stamp : 0;
}

}  // namespace ue
