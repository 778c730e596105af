// The reader of rich documents (books, PDF, word-processor files) that find
// in files and the content index search through their extracted text. The
// application makes one over its format plug-ins; the engine uses it only
// when both callables are set. Both may be called from several threads.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

struct TextExtractor {
    // Whether `path` names a rich document that `extract` can read.
    std::function<bool(std::string_view path)> is_rich;
    // The document's plain UTF-8 text from its bytes; nothing when no reader
    // takes it or the reader fails. `cancelled` answering true gives up.
    std::function<std::optional<std::string>(std::string_view path, std::string_view bytes,
                                              const std::function<bool()>& cancelled)>
        extract;

    bool usable() const { return is_rich && extract; }
};

}  // namespace editor
