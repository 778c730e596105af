// An index folder opened for reading: its manifest, and every listed segment
// mapped and validated, in manifest order. Immutable once opened and read by
// any number of threads; move-only, since it owns the mappings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "editor/io/mapped_file.h"
#include "editor/workspace/index/index_manifest.h"
#include "editor/workspace/index/segment_view.h"

namespace editor::cidx {

class OpenIndex {
public:
    // Why a listed segment is not among the opened ones. A builder may drop a
    // missing or refused segment from the manifest and delete its file; an
    // unmappable one (out of descriptors or address space, no permission)
    // may be fine once the condition passes, so its file must be kept.
    enum class SegmentFailure : uint32_t {
        Missing = 0,     // no file at its path
        Refused = 1,     // not a regular file, or its bytes fail validation
        Unmappable = 2,  // could not be opened or mapped
    };
    struct FailedSegment {
        uint32_t id = 0;
        SegmentFailure why = SegmentFailure::Missing;
        bool operator==(const FailedSegment&) const = default;
    };

    // A missing or mismatching manifest gives an index with bound() false
    // and no segments.
    static OpenIndex open(const std::filesystem::path& folder, const IndexBinding& binding);

    OpenIndex() = default;
    OpenIndex(OpenIndex&& other) noexcept;
    OpenIndex& operator=(OpenIndex&& other) noexcept;
    OpenIndex(const OpenIndex&) = delete;
    OpenIndex& operator=(const OpenIndex&) = delete;
    ~OpenIndex() = default;

    // A manifest matching the binding was found.
    bool bound() const { return bound_; }
    const Manifest& manifest() const { return manifest_; }
    // The opened segments, in manifest order, and their ids.
    const std::vector<SegmentView>& views() const { return views_; }
    const std::vector<uint32_t>& segment_ids() const { return ids_; }
    // Listed segments that did not open, and why.
    uint32_t failed_count() const { return static_cast<uint32_t>(failures_.size()); }
    const std::vector<FailedSegment>& failures() const { return failures_; }

private:
    void take_over(OpenIndex& other) noexcept;

    Manifest manifest_;
    std::vector<MappedFile> mappings_;
    std::vector<SegmentView> views_;
    std::vector<uint32_t> ids_;
    std::vector<FailedSegment> failures_;
    bool bound_ = false;
};

}  // namespace editor::cidx
