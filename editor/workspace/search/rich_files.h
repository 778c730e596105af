// Which files find in files and the index builder hand to the text extractor
// as rich documents: asked of the extractor once per extension.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/workspace/search/text_extractor.h"

namespace editor::detail {

class RichFiles {
public:
    explicit RichFiles(const TextExtractor* extractor) : extractor_(extractor) {}
    bool is_rich(std::string_view name);
    bool is_rich(const std::filesystem::path& path) { return is_rich(std::string_view(path.filename().native())); }

private:
    const TextExtractor* extractor_;
    std::unordered_map<std::string, bool> cache_;  // by the extension's exact bytes
};

}  // namespace editor::detail
