#include "editor/workspace/index/open_index.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace editor::cidx {

OpenIndex OpenIndex::open(const std::filesystem::path& folder, const IndexBinding& binding) {
    OpenIndex index;
    std::optional<Manifest> manifest = load_manifest(folder);
    if (!manifest || !manifest->binds(binding)) return index;
    index.manifest_ = std::move(*manifest);
    index.bound_ = true;
    for (const uint32_t id : index.manifest_.segment_ids) {
        const std::filesystem::path path = segment_path(folder, id);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            const SegmentFailure why = errno == ENOENT ? SegmentFailure::Missing : SegmentFailure::Unmappable;
            index.failures_.push_back({id, why});
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            index.failures_.push_back({id, SegmentFailure::Refused});
            continue;
        }
        std::optional<MappedFile> mapping = MappedFile::open(path);
        if (!mapping) {
            index.failures_.push_back({id, SegmentFailure::Unmappable});
            continue;
        }
        std::optional<SegmentView> view = SegmentView::open(mapping->view());
        if (!view) {
            index.failures_.push_back({id, SegmentFailure::Refused});
            continue;
        }
        // The mapping's bytes stay where they are when the handle moves.
        index.mappings_.push_back(std::move(*mapping));
        index.views_.push_back(*view);
        index.ids_.push_back(id);
    }
    return index;
}

void OpenIndex::take_over(OpenIndex& other) noexcept {
    manifest_ = std::move(other.manifest_);
    mappings_ = std::move(other.mappings_);
    views_ = std::move(other.views_);
    ids_ = std::move(other.ids_);
    failures_ = std::move(other.failures_);
    bound_ = other.bound_;
    other.manifest_ = Manifest{};
    other.mappings_.clear();
    other.views_.clear();
    other.ids_.clear();
    other.failures_.clear();
    other.bound_ = false;
}

OpenIndex::OpenIndex(OpenIndex&& other) noexcept { take_over(other); }

OpenIndex& OpenIndex::operator=(OpenIndex&& other) noexcept {
    if (this != &other) take_over(other);
    return *this;
}

}  // namespace editor::cidx
