// The words of an article as the help search reads them: its Markdown with
// the marks taken out, so that link targets, emphasis marks, backticks and
// table pipes are never matched while link texts and code are.
#pragma once

#include <QString>

namespace zun_app::help {

// The plain text of `markdown`, its lines joined with single spaces (so a
// phrase broken across two source lines still matches). Table rules,
// thematic breaks and ``` fence lines are dropped (the lines between fences
// are kept); on every other line one leading block mark ("## ", "> ", "- ",
// "* ", "1. ") goes, links become their text, "**", single "*" and "_"
// emphasis and backticks go, and pipes become spaces. Emphasis is found with
// ASCII word classes, as Markdown readers do.
QString plain_text(const QString& markdown);

}  // namespace zun_app::help
