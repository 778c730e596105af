// The reader of rich documents (EPUB, FB2, RTF, PDF and the like) that the
// search panel builds over the format plug-ins and hands to find in files and
// the content index. The engine uses an extractor only when both callables
// are set.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

struct TextExtractor {
    // Whether a reader handles the path's extension.
    std::function<bool(const std::filesystem::path&)> is_rich;
    // The document's plain UTF-8 text from its bytes; nothing when no reader
    // handles it or the reader fails. Polls `cancel` and gives up when it
    // answers true. Called from several threads (at most two at a time by
    // find in files).
    std::function<std::optional<std::string>(const std::filesystem::path&, std::string_view bytes,
                                             const std::function<bool()>& cancel)>
        extract;

    bool usable() const { return is_rich && extract; }
};

}  // namespace editor
