// Grapheme clusters and line-break opportunities of UTF-8 text for the
// engine's layout, from Qt's Unicode boundary finders. Holds no state, so
// one instance may serve any number of threads.
#pragma once

#include "editor/layout/grapheme_segmenter.h"

namespace zun_app {

class QtGraphemeSegmenter final : public editor::layout::IGraphemeSegmenter {
public:
    // Offsets are bytes of `text`; an invalid byte is a cluster of its own
    // (unless a following combining mark joins it); the last cluster never
    // carries `break_after`.
    void segment(std::string_view text, std::vector<editor::layout::GraphemeInfo>& out) const override;
    // ASCII text straight from its bytes: only CR LF pairs are joined, and
    // the break opportunities come from ascii_line_breaks.
    void segment_compact(std::string_view text, bool with_breaks,
                         editor::layout::CompactClusters& out) const override;
};

}  // namespace zun_app
