// Feeds arbitrary bytes to the ignore-file parser and the matchers. The first
// byte picks the case rule; the bytes up to the first NUL are an ignore file,
// the lines after it are paths (a trailing "/" asks as a folder). Every fast
// path must agree with the general glob matcher, and verdicts stay in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/workspace/rules/glob_match.h"
#include "editor/workspace/rules/ignore_list.h"
#include "editor/workspace/search/query_filter.h"

namespace {

void check_path(const editor::IgnoreList& list, std::string_view path, bool is_dir) {
    const int verdict = list.match(path, is_dir);
    if (verdict < 0 || verdict > 2) std::abort();
    std::string_view name = path;
    if (const size_t slash = path.rfind('/'); slash != std::string_view::npos) name = path.substr(slash + 1);
    for (const editor::IgnorePattern& p : list.patterns) {
        const bool fast = p.matches(path, is_dir, list.ignore_case);
        if (p.dir_only && !is_dir) {
            if (fast) std::abort();
            continue;
        }
        const std::string_view subject = p.anchored ? path : name;
        const bool slow = editor::glob_match(p.glob, subject, list.ignore_case);
        if (fast != slow) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool ignore_case = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = bytes.find('\0');
    const std::string_view text = bytes.substr(0, nul);
    const editor::IgnoreList list = editor::IgnoreList::from_text(text, ignore_case);
    for (const editor::IgnorePattern& p : list.patterns) {
        if (p.text.empty() || p.glob.empty()) std::abort();
    }
    if (nul == std::string_view::npos) return 0;

    std::string_view paths = bytes.substr(nul + 1);
    std::vector<std::string> entries;
    while (!paths.empty()) {
        const size_t eol = paths.find('\n');
        std::string_view path = paths.substr(0, eol);
        paths = eol == std::string_view::npos ? std::string_view() : paths.substr(eol + 1);
        bool is_dir = false;
        if (!path.empty() && path.back() == '/') {
            is_dir = true;
            path.remove_suffix(1);
        }
        check_path(list, path, is_dir);
        entries.emplace_back(path);
    }
    // The same bytes as find-in-files filter entries.
    const editor::QueryFilter filter(entries, entries, ignore_case);
    // Every include entry is also an exclude entry: only an empty filter admits.
    for (const std::string& entry : entries) {
        if (filter.admits(entry) != filter.include_patterns().empty()) std::abort();
    }
    return 0;
}
