#include "editor/workspace/rules/root_rules.h"

#include <algorithm>

#include "editor/workspace/rules/glob_match.h"

namespace editor {
namespace {

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

struct LineHasher {
    uint64_t hash = kFnvBasis;
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= kFnvPrime;
        }
    }
    void end_line() { add("\n"); }
};

bool is_trimmed_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_trimmed_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_trimmed_space(s.back())) s.remove_suffix(1);
    return s;
}

const char* flag(bool on) { return on ? "1" : "0"; }

}  // namespace

RootRules::RootRules() : RootRules(RulesConfig{}) {}

RootRules::RootRules(RulesConfig config)
    : excludes(config.excludes, config.ignore_case),
      name_filter(config.name_filter),
      no_extension(config.no_extension),
      use_ignore_files(config.use_ignore_files),
      ignore_case(config.ignore_case) {
    std::vector<IgnoreList> extras;
    extras.reserve(config.extra_excludes.size());
    bool any_pattern = false;
    for (const std::vector<std::string>& lines : config.extra_excludes) {
        extras.emplace_back(lines, config.ignore_case);
        any_pattern = any_pattern || !extras.back().empty();
    }
    if (any_pattern) extra_lists = std::make_shared<const std::vector<IgnoreList>>(std::move(extras));
    base_chain = std::make_shared<const IgnoreChain>(excludes, extra_lists);

    for (const std::string& entry : config.name_globs) {
        const std::string_view glob = trim(entry);
        if (glob.empty()) continue;
        name_filter = true;
        if (glob.find('/') != std::string_view::npos) continue;
        std::string lowered(glob);
        for (char& c : lowered) c = static_cast<char>(fold_ascii(static_cast<unsigned char>(c), true));
        name_globs.push_back(std::move(lowered));
    }
    std::sort(name_globs.begin(), name_globs.end());  // std::string compares bytes as unsigned
    name_globs.erase(std::unique(name_globs.begin(), name_globs.end()), name_globs.end());
    fingerprint = compute_fingerprint();
}

uint64_t RootRules::compute_fingerprint() const {
    LineHasher h;
    h.add("zun-rules 1");
    h.end_line();
    h.add("ci=");
    h.add(flag(ignore_case));
    h.add(" gi=");
    h.add(flag(use_ignore_files));
    h.add(" wl=");
    h.add(flag(name_filter));
    h.add(" ne=");
    h.add(flag(no_extension));
    h.end_line();
    for (const IgnorePattern& p : excludes.patterns) {
        h.add("x ");
        h.add(p.text);
        h.end_line();
    }
    for (const std::string& glob : name_globs) {
        h.add("w ");
        h.add(glob);
        h.end_line();
    }
    if (extra_lists && !extra_lists->empty()) {
        h.add("ov n=");
        h.add(std::to_string(extra_lists->size()));
        h.end_line();
        for (size_t k = 0; k < extra_lists->size(); ++k) {
            const std::string number = std::to_string(k);
            for (const IgnorePattern& p : (*extra_lists)[k].patterns) {
                h.add("ov");
                h.add(number);
                h.add("=");
                h.add(p.text);
                h.end_line();
            }
        }
    }
    return h.hash;
}

bool has_no_extension(std::string_view name) { return name.size() <= 1 || name.find('.', 1) == std::string_view::npos; }

bool RootRules::admits_file(std::string_view name) const {
    if (!name_filter) return !no_extension || name.empty() || has_no_extension(name);
    if (no_extension && has_no_extension(name)) return true;
    for (const std::string& glob : name_globs) {
        if (glob_match(glob, name, true)) return true;
    }
    return false;
}

const RootRules& default_root_rules() {
    static const RootRules rules = [] {
        RulesConfig config;
        config.excludes.assign(kDefaultExcludes.begin(), kDefaultExcludes.end());
        return RootRules(std::move(config));
    }();
    return rules;
}

}  // namespace editor
