// Picks the writer of a save from the target's extension and the kind of
// source: a plain or rich format plug-in when an enabled one writes that
// extension, otherwise built-in plain text.
//
// A rich document is written as plain text only under a plain extension: a
// rich format's extension (one a plug-in reads or writes as rich, enabled or
// not, or one of the well-known rich formats) without an enabled rich writer
// is refused, so that Save never replaces a book or an RTF file by its bare
// text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/save_pipeline/document_writers.h"
#include "app/save_pipeline/save_source.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

class WriterRegistry {
public:
    explicit WriterRegistry(const editor::PluginManager& plugins) : plugins_(plugins) {}

    // `extension` is lower case, without its dot. Null only for a rich source
    // under a rich extension that no enabled plug-in writes; `refusal` then
    // says why.
    std::unique_ptr<IDocumentWriter> find(std::string_view extension, SourceKind kind,
                                          std::string* refusal = nullptr) const;

    // The extension names a rich format (see above).
    bool is_rich_extension(std::string_view extension) const;

private:
    const editor::PluginManager& plugins_;
};

}  // namespace zun_app
