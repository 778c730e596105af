// Rich documents for find in files and the content index: which files the
// enabled rich-document readers take, and their plain searchable text.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

#include "editor/workspace/search/text_extractor.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class ExtractionJournal;

// An extractor over `plugins`, which must outlive every copy; it asks the
// manager each time it runs, so plug-ins loaded or switched off later count.
// Copies may run on any number of threads; calls into one plug-in take its
// turn (PluginCallGuard), waiting ones giving up when their cancel callable
// says so. A document the journal keeps out (a crash of an earlier run) gives
// no text and is counted there.
editor::TextExtractor make_rich_text_extractor(editor::PluginManager& plugins);
editor::TextExtractor make_rich_text_extractor(editor::PluginManager& plugins, ExtractionJournal& journal);

// "*." plus the lower-case extension of every extension an enabled
// rich-document reader lists (its rich list, then its supported list), in
// load order, without repeats.
QStringList rich_reader_patterns(const editor::PluginManager& plugins);

// The extension of the path's file name without its dot, lower-cased: empty
// for a name without a dot or whose only dot leads (".profile").
QString ext_lower(const std::filesystem::path& path);

}  // namespace zun_app
