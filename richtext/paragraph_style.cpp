#include "richtext/paragraph_style.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTextBlock>

namespace richtext {
namespace {

// The font the block's text is shown in: that of its first fragment holding
// text, skipping empty ones a format change leaves behind.
QFont first_text_font(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && fragment.length() > 0) return fragment.charFormat().font();
    }
    return block.charFormat().font();
}

}  // namespace

BlockStyle paragraph_style_of(const QTextBlock& block) {
    if (!block.isValid()) return BlockStyle::Body;
    const QTextBlockFormat format = block.blockFormat();
    if (format.headingLevel() > 0) return BlockStyle::Heading;
    const bool indented = format.leftMargin() > 0;
    // Font matching needs the font database of a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
        QFontInfo(first_text_font(block)).fixedPitch()) {
        return BlockStyle::Code;
    }
    return indented ? BlockStyle::Quote : BlockStyle::Body;
}

}  // namespace richtext
