#include "editor/workspace/rules/ignore_pattern.h"

#include "editor/workspace/rules/glob_match.h"

namespace editor {
namespace {

bool is_special(char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

void classify(IgnorePattern& p) {
    const std::string& body = p.glob;
    size_t first_special = 0;
    while (first_special < body.size() && !is_special(body[first_special])) ++first_special;
    if (first_special == body.size()) {
        p.kind = PatternKind::Literal;
        p.literal = body;
        return;
    }
    p.literal = body.substr(0, first_special);
    p.kind = PatternKind::Glob;
    const detail::GlobTail tail = detail::glob_tail(body);
    p.tail_offset = tail.offset;
    p.tail_length = tail.length;
    if (p.anchored) return;

    size_t stars_end = 0;
    while (stars_end < body.size() && body[stars_end] == '*') ++stars_end;
    if (stars_end == body.size()) {
        p.kind = PatternKind::Any;
        p.literal.clear();
        return;
    }
    bool closing_stars = true;
    for (size_t k = first_special; k < body.size(); ++k) {
        if (body[k] != '*') {
            closing_stars = false;
            break;
        }
    }
    if (closing_stars) {
        p.kind = PatternKind::Prefix;
        return;
    }
    if (stars_end > 0) {
        bool plain_tail = true;
        for (size_t k = stars_end; k < body.size(); ++k) {
            if (is_special(body[k])) {
                plain_tail = false;
                break;
            }
        }
        if (plain_tail) {
            p.kind = PatternKind::Suffix;
            p.literal = body.substr(stars_end);
        }
    }
}

}  // namespace

std::optional<IgnorePattern> IgnorePattern::parse(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return std::nullopt;
    while (!line.empty() && line.back() == ' ') {
        size_t backslashes = 0;
        while (backslashes + 1 < line.size() && line[line.size() - 2 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 1) break;
        line.remove_suffix(1);
    }
    if (line.empty()) return std::nullopt;

    IgnorePattern p;
    p.text = std::string(line);
    std::string_view body = line;
    if (body.front() == '!') {
        p.negated = true;
        body.remove_prefix(1);
        if (body.empty()) return std::nullopt;
    }
    if (body.back() == '/') {
        p.dir_only = true;
        body.remove_suffix(1);
        if (body.empty()) return std::nullopt;
    }
    if (body.front() == '/') {
        p.anchored = true;
        body.remove_prefix(1);
        if (body.empty()) return std::nullopt;
    }
    if (body.find('/') != std::string_view::npos) p.anchored = true;
    p.glob = std::string(body);
    classify(p);
    return p;
}

std::string_view last_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IgnorePattern::matches(std::string_view path, bool is_dir, bool ignore_case) const {
    if (dir_only && !is_dir) return false;
    return matches(path, anchored ? path : last_name(path), is_dir, ignore_case);
}

bool IgnorePattern::matches(std::string_view path, std::string_view name, bool is_dir, bool ignore_case) const {
    if (dir_only && !is_dir) return false;
    const std::string_view subject = anchored ? path : name;
    switch (kind) {
    case PatternKind::Literal:
        return bytes_equal_under(subject, literal, ignore_case);
    case PatternKind::Any:
        return true;
    case PatternKind::Prefix:
        return starts_with_under(subject, literal, ignore_case);
    case PatternKind::Suffix:
        return ends_with_under(subject, literal, ignore_case);
    case PatternKind::Glob:
        break;
    }
    if (!starts_with_under(subject, literal, ignore_case)) return false;
    if (tail_offset != static_cast<size_t>(-1)) {
        if (subject.size() < tail_length) return false;
        const std::string_view tail_glob = std::string_view(glob).substr(tail_offset);
        if (detail::glob_at(tail_glob, subject.substr(subject.size() - tail_length), ignore_case) !=
            detail::GlobOutcome::Match) {
            return false;
        }
    }
    return detail::glob_at(glob, subject, ignore_case) == detail::GlobOutcome::Match;
}

}  // namespace editor
