// Rich documents for find in files and the content index: which files the
// enabled rich-document readers take, and their text.
//
// Stand-in: `is_rich` asks the plug-in manager, but `extract` reads no text
// yet and `rich_reader_patterns` lists no pattern; the search panel issue
// fills them in place.
#pragma once

#include <QStringList>

#include "editor/workspace/search/text_extractor.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

// An extractor over `plugins`, which must outlive it; it consults the
// manager each time it runs, so plug-ins loaded later count.
editor::TextExtractor make_rich_text_extractor(editor::PluginManager& plugins);

// "*." plus the lower-case extension of every extension of an enabled
// rich-document reader, without duplicates. Stand-in: none.
QStringList rich_reader_patterns(editor::PluginManager& plugins);

}  // namespace zun_app
