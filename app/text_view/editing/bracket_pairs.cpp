#include "app/text_view/editing/bracket_pairs.h"

#include "editor/search/word_rule.h"

namespace zun_app {

Brackets::OpenerAction Brackets::opener_action(char typed, unsigned char before) {
    switch (typed) {
        case '(':
            return {'(', ')', true};
        case '[':
            return {'[', ']', true};
        case '{':
            return {'{', '}', true};
        case '"':
        case '\'':
            // After a word byte a quote is an apostrophe or a closing quote.
            if (editor::is_word_byte(before)) return {};
            return {typed, typed, true};
        default:
            return {};
    }
}

bool Brackets::is_closer(char c) { return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}'; }

bool Brackets::should_skip_over(char typed, unsigned char after) {
    return is_closer(typed) && static_cast<unsigned char>(typed) == after;
}

bool Brackets::is_empty_pair(unsigned char before, unsigned char after) {
    switch (before) {
        case '(':
            return after == ')';
        case '[':
            return after == ']';
        case '{':
            return after == '}';
        case '"':
            return after == '"';
        case '\'':
            return after == '\'';
        default:
            return false;
    }
}

}  // namespace zun_app
