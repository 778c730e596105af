#include "vcxproj_parse.h"

#include <unordered_set>

#include "ue_read.h"

namespace ue {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_absolute_item(std::string_view item) {
    if (item.size() < 2) return false;
    return (is_ascii_letter(item[0]) && item[1] == ':') || (is_separator(item[0]) && is_separator(item[1]));
}

std::string normalise(std::string_view path) {
    std::string root;
    size_t rest = 0;
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
        root = std::string(path.substr(0, 2)) + "\\";
        rest = path.size() > 2 && is_separator(path[2]) ? 3 : 2;
    } else if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        root = "\\\\";
        rest = 2;
    } else if (!path.empty() && is_separator(path[0])) {
        root = "\\";
        rest = 1;
    }
    std::vector<std::string_view> pieces;
    size_t begin = rest;
    for (size_t i = rest; i <= path.size(); ++i) {
        if (i < path.size() && !is_separator(path[i])) continue;
        const std::string_view piece = path.substr(begin, i - begin);
        begin = i + 1;
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
            continue;
        }
        pieces.push_back(piece);
    }
    std::string folder = root;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) folder += '\\';
        folder += pieces[i];
    }
    return folder;
}

// The value of a "/std:" switch stops at whitespace and at the characters
// that end an option list or an element.
bool ends_switch_value(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == ';' || c == '<' ||
           c == '"';
}

void add_options(std::string_view options, std::vector<std::string>& flags) {
    const size_t standard = options.find("/std:c++");
    if (standard != std::string_view::npos) {
        size_t end = standard + 5;
        while (end < options.size() && !ends_switch_value(options[end])) ++end;
        flags.emplace_back(options.substr(standard, end - standard));
    }
    if (options.find("/permissive-") != std::string_view::npos) flags.emplace_back("/permissive-");
    if (options.find("/Zc:__cplusplus") != std::string_view::npos) flags.emplace_back("/Zc:__cplusplus");
}

std::string definitions_header_of(std::string_view text, const std::string& name, const std::string& game_folder) {
    const std::string needle = "Definitions." + name + ".h";
    const size_t found = text.find(needle);
    if (found == std::string_view::npos) return {};
    size_t begin = found;
    while (begin > 0 && text[begin - 1] != '>' && text[begin - 1] != ';') --begin;
    std::string header(text.substr(begin, found + needle.size() - begin));
    static constexpr std::string_view kSolutionDir = "$(SolutionDir)";
    const size_t macro = header.find(kSolutionDir);
    if (header.size() > kSolutionDir.size() && macro != std::string::npos) {
        std::string prefix = game_folder;
        if (!prefix.empty() && !is_separator(prefix.back())) prefix += '\\';
        header.replace(macro, kSolutionDir.size(), prefix);
    }
    return header;
}

}  // namespace

std::string_view tag_text(std::string_view text, std::string_view name) {
    std::string open;
    open.reserve(name.size() + 2);
    open.append("<").append(name).append(">");
    std::string close;
    close.reserve(name.size() + 3);
    close.append("</").append(name).append(">");
    const size_t start = text.find(open);
    if (start == std::string_view::npos) return {};
    const size_t body = start + open.size();
    const size_t end = text.find(close, body);
    if (end == std::string_view::npos) return {};
    return text.substr(body, end - body);
}

void split_paths(std::string_view list, std::vector<std::string>& out) {
    static constexpr std::string_view kTrim = "\t\n\r ";
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find(';', begin);
        if (end == std::string_view::npos) end = list.size();
        std::string_view piece = list.substr(begin, end - begin);
        const size_t first = piece.find_first_not_of(kTrim);
        if (first != std::string_view::npos) {
            piece = piece.substr(first, piece.find_last_not_of(kTrim) - first + 1);
            if (piece.find("$(") == std::string_view::npos) out.emplace_back(piece);
        }
        begin = end + 1;
    }
}

std::string include_folder(const std::string& item, const std::string& base) {
    if (is_absolute_item(item)) return item;
    std::string joined = base;
    if (!joined.empty() && !is_separator(joined.back())) joined += '\\';
    joined += item;
    return normalise(joined);
}

CompileModel parse_vcxproj_text(std::string_view vcxproj_text, std::string_view props_text, const std::string& name,
                                const std::string& game_folder, const std::string& vcxproj_folder) {
    std::vector<std::string> items;
    split_paths(tag_text(vcxproj_text, "IncludePath"), items);
    split_paths(tag_text(props_text, "NMakeIncludeSearchPath"), items);
    static constexpr std::string_view kAdditional = "<ProjectAdditionalIncludeDirectories";
    for (size_t at = vcxproj_text.find(kAdditional); at != std::string_view::npos;
         at = vcxproj_text.find(kAdditional, at + kAdditional.size())) {
        const size_t close = vcxproj_text.find('>', at + kAdditional.size());
        if (close == std::string_view::npos) break;
        size_t end = vcxproj_text.find('<', close + 1);
        if (end == std::string_view::npos) end = vcxproj_text.size();
        split_paths(vcxproj_text.substr(close + 1, end - close - 1), items);
    }

    CompileModel model;
    std::unordered_set<std::string> seen;
    for (const std::string& item : items) {
        std::string folder = include_folder(item, vcxproj_folder);
        if (seen.insert(folder).second) model.include_dirs.push_back(std::move(folder));
    }
    add_options(tag_text(vcxproj_text, "AdditionalOptions"), model.flags);
    model.definitions_header = definitions_header_of(vcxproj_text, name, game_folder);
    model.ok = !model.include_dirs.empty();
    return model;
}

CompileModel parse_vcxproj(const std::filesystem::path& vcxproj, const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::exists(vcxproj, ec)) return {};
    const std::filesystem::path folder = vcxproj.parent_path();
    const std::string vcxproj_text = read_all(vcxproj);
    const std::string props_text = read_all(folder / "UECommon.props");
    return parse_vcxproj_text(vcxproj_text, props_text, name, folder.parent_path().parent_path().string(),
                              folder.string());
}

}  // namespace ue
