#include "editor/workspace/search/rich_files.h"

namespace editor::detail {

bool RichFiles::is_rich(std::string_view name) {
    if (extractor_ == nullptr) return false;
    const size_t dot = name.rfind('.');
    std::string ext;
    if (dot != std::string_view::npos && dot != 0 && name != "..") ext.assign(name.substr(dot));
    const auto it = cache_.find(ext);
    if (it != cache_.end()) return it->second;
    const bool rich = extractor_->is_rich(std::filesystem::path(std::string(name)));
    cache_.emplace(std::move(ext), rich);
    return rich;
}

}  // namespace editor::detail
