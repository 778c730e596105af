// How brackets and quotes pair up while typing: which typed character gets
// its closing partner, when a typed closer only steps over the one already
// there, and which two bytes form an empty pair that Backspace removes
// together.
#pragma once

namespace zun_app {

struct Brackets {
    struct OpenerAction {
        char opener = 0;
        char closer = 0;
        bool pair = false;  // the characters are 0 when false
    };

    // ( [ { always pair; a double quote or an apostrophe pairs only when the
    // byte before the caret (0 at the document start) is not a word byte.
    static OpenerAction opener_action(char typed, unsigned char before);
    // The double quote, the apostrophe, ")", "]" and "}".
    static bool is_closer(char c);
    // A typed closer equal to the byte after the caret (0 at the end).
    static bool should_skip_over(char typed, unsigned char after);
    // (), [], {}, two double quotes or two apostrophes.
    static bool is_empty_pair(unsigned char before, unsigned char after);
};

}  // namespace zun_app
