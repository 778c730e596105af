// The Markdown texts of the preview benchmarks.
#pragma once

#include <QByteArray>

#include <iterator>

namespace bench {

// A Markdown text of about `bytes` bytes as notes are written: headings,
// paragraphs with emphasis, links and code, lists, quotes, fences and
// tables, in English, Russian and Japanese.
inline QByteArray markdown_text(qsizetype bytes) {
    const QByteArray blocks[] = {
        "## Section notes\n\nThe *quick* brown fox jumps over the **lazy** dog; see [the guide](docs/guide.md) "
        "and https://example.org/page for `details`.\n\n",
        "- first item with `code`\n- second item, *emphasis*\n  - nested item\n- third item\n\n",
        "> Быстрая коричневая лиса перепрыгивает через ленивую собаку, **снова** и *снова*.\n\n",
        "```cpp\nint main() {\n    return 0;\n}\n```\n\n",
        "| Column | Value |\n|---|---|\n| 速い | 茶色の狐 |\n| slow | 42 |\n\n",
        "1. one\n2. two\n3. three\n\nA closing paragraph with a footnote-like mark [1] and an image "
        "![alt](img.png).\n\n",
    };
    QByteArray text = "# Benchmark document\n\n";
    for (int i = 0; text.size() < bytes; ++i) text += blocks[i % std::size(blocks)];
    return text;
}

}  // namespace bench
