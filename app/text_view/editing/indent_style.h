// What one indentation step is for a document: a TAB or a number of spaces,
// configured by the user or guessed from the start of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace editor {
class Document;
}

namespace zun_app {

struct IndentStyle {
    enum class TabBehavior : uint32_t { Tabs = 0, Spaces = 1 };

    static constexpr int kMinWidth = 1;
    static constexpr int kMaxWidth = 32;
    static constexpr int kDefaultWidth = 4;
    // How much of a document the guess looks at.
    static constexpr size_t kSampleBytes = 8192;
    static constexpr size_t kSampleLines = 100;

    TabBehavior kind = TabBehavior::Tabs;
    int width = kDefaultWidth;

    // Guesses from at most `max_lines` lines of `text`: TABs unless fewer
    // than 60 % of the indented lines start with a TAB; then two spaces for
    // a smallest indent of one or two, else four.
    static IndentStyle detect(std::string_view text, size_t max_lines);
    // detect over the first 8192 bytes and 100 lines of the document.
    static IndentStyle detect_in(const editor::Document& document);
    // The configured style: the width taken as 4 when not above 0 and kept
    // within 1 to 32, so that one Tab press inserts a sane number of spaces.
    static IndentStyle configured(TabBehavior kind, int width);
    // The value of "settings/indent/type": "tabs" gives Tabs, anything else Spaces.
    static TabBehavior behavior_from_setting(std::string_view value);

    friend bool operator==(const IndentStyle&, const IndentStyle&) = default;
};

}  // namespace zun_app
