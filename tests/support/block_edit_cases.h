// The block editor's edits of a Markdown text, one table for both sides
// that apply them: the preview page (its close rule, driven by real input)
// and the editor tab that mirrors the page's rule on the document.
//
// A case opens the block of source lines [ls, le) (0-based, end exclusive),
// replaces the editor's text by `typed` and commits or cancels. `result` is
// the text afterwards; `posts_edit` says whether an edit message is posted
// before the closing "zun:edit-end" (an unchanged commit or a cancel posts
// only that). A case without `page_opens` is applied by the host's rule
// only: an empty range, which the page cannot open and the host refuses as
// stale (the text stays), and CR LF texts, where the host writes the block's
// breaks as CR LF while the page's own copy takes bare line feeds (its line
// numbers stay the same).
#pragma once

namespace zun_test {

struct BlockEditCase {
    const char* name;
    const char16_t* text;
    int ls;
    int le;
    const char16_t* typed;
    bool commit;
    const char16_t* result;
    bool posts_edit;
    bool page_opens;
};

inline constexpr BlockEditCase kBlockEditCases[] = {
    {"replacement keeps the block's line feed", u"# Заметки\n\nПервый абзац\n\nSecond\n", 2, 3, u"Абзац 😀 один", true,
     u"# Заметки\n\nАбзац 😀 один\n\nSecond\n", true, true},
    {"replacement of a last block without a line feed", u"# T\n\nשלום", 2, 3, u"שלום עולם\nשורה", true,
     u"# T\n\nשלום עולם\nשורה", true, true},
    // A list's lines take the blank line after it too; the editor shows it
    // as its last line, kept here.
    {"replacement of a list with its blank line", u"A\n\n- one\n- two\n\nB\n", 2, 5, u"- 漢字\n", true,
     u"A\n\n- 漢字\n\nB\n", true, true},
    {"deletion takes the blank lines after", u"# T\n\nMiddle\n\n\nEnd\n", 2, 3, u"", true, u"# T\n\nEnd\n", true,
     true},
    {"deletion of the last block takes the blank lines before", u"# T\n\n\nLast\n", 3, 4, u"   ", true, u"# T\n",
     true, true},
    {"deletion of the only block", u"Only\n", 0, 1, u"", true, u"", true, true},
    {"unchanged commit", u"# T\n\nText\n", 2, 3, u"Text", true, u"# T\n\nText\n", false, true},
    {"cancel", u"# T\n\nText\n", 2, 3, u"Changed", false, u"# T\n\nText\n", false, true},
    {"an empty range is stale", u"A\nB\n", 1, 1, u"X", true, u"A\nB\n", false, false},
    {"replacement in a CR LF text keeps CR LF", u"# Заголовок\r\n\r\nСтарый\r\nабзац\r\n\r\nEnd\r\n", 2, 4,
     u"新しい\nテキスト", true, u"# Заголовок\r\n\r\n新しい\r\nテキスト\r\n\r\nEnd\r\n", true, false},
    {"deletion in a CR LF text takes its blank lines", u"# T\r\n\r\nGone\r\n\r\n\r\n## Next\r\n", 2, 3, u"",
     true, u"# T\r\n\r\n## Next\r\n", true, false},
    {"deletion of the last block of a CR LF text", u"A\r\n\r\nB\r\n\r\n", 2, 3, u"\n", true, u"A\r\n", true,
     false},
};

}  // namespace zun_test
