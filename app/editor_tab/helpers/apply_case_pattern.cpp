#include "app/editor_tab/helpers/apply_case_pattern.h"

namespace zun_app {
namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

enum class CasePattern { AsTyped, Upper, Lower, Capitalised };

CasePattern pattern_of(std::string_view text) {
    bool any = false;
    bool first_upper = false;
    bool upper_after_first = false;
    bool any_lower = false;
    for (const char c : text) {
        if (!is_upper(c) && !is_lower(c)) continue;
        if (!any) {
            first_upper = is_upper(c);
        } else if (is_upper(c)) {
            upper_after_first = true;
        }
        any_lower = any_lower || is_lower(c);
        any = true;
    }
    if (!any) return CasePattern::AsTyped;
    if (!any_lower) return CasePattern::Upper;
    if (!first_upper && !upper_after_first) return CasePattern::Lower;
    if (first_upper && !upper_after_first) return CasePattern::Capitalised;
    return CasePattern::AsTyped;
}

}  // namespace

std::string apply_case_pattern(std::string_view matched, std::string_view replacement) {
    std::string out(replacement);
    switch (pattern_of(matched)) {
    case CasePattern::AsTyped:
        break;
    case CasePattern::Upper:
        for (char& c : out) c = to_upper(c);
        break;
    case CasePattern::Lower:
        for (char& c : out) c = to_lower(c);
        break;
    case CasePattern::Capitalised: {
        bool first = true;
        for (char& c : out) {
            if (!is_upper(c) && !is_lower(c)) continue;
            c = first ? to_upper(c) : to_lower(c);
            first = false;
        }
        break;
    }
    }
    return out;
}

}  // namespace zun_app
