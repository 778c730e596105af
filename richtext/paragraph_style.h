// The paragraph kind of a block as the editor's style box and the format
// writers see it. The one classifier the host and the rich-format plug-ins
// link, so that both read a paragraph alike; it works without a GUI
// application object (inside a plug-in), where fonts cannot be resolved.
#pragma once

class QTextBlock;

namespace richtext {

enum class BlockStyle : int {
    Body = 0,
    Heading = 1,
    Quote = 2,
    Code = 3,
};

// Heading when the block has a heading level; else Code when the font of its
// first non-empty fragment (its own character format when it has none)
// resolves to a fixed-pitch font, which needs a GUI application; else Quote
// when its left margin is positive; else Body.
BlockStyle paragraph_style_of(const QTextBlock& block);

}  // namespace richtext
