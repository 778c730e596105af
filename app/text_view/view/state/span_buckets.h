// Syntax spans of a document sorted into per-line buckets, each span cut at
// line boundaries and made relative to its line's start, so that painting a
// row reads one bucket. The spans come from a plug-in: their ends are
// computed with saturating arithmetic, and spans at or past the end of the
// text are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace editor {
class PieceTable;
}

namespace zun_app {

using SpanBucket = std::vector<EditorTokenSpan>;

struct LineSpans {
    std::vector<SpanBucket> buckets;  // bucket k belongs to line first_line + k
    uint32_t first_line = 0;
};

// start + length, at most UINT64_MAX.
uint64_t span_end(const EditorTokenSpan& span);

// One bucket per entry of `starts` (ascending line starts; each line's
// range runs to the next start, the last one to `limit`, line breaks
// included). `spans` must be sorted by start; spans of length 0 are dropped.
std::vector<SpanBucket> bucket_spans_by_line(const std::vector<EditorTokenSpan>& spans,
                                             const std::vector<uint64_t>& starts, uint64_t limit);

// Sorts the spans, clips them to the text and buckets them over the lines
// they cover.
LineSpans bucket_document_spans(std::vector<EditorTokenSpan> spans, const editor::PieceTable& table);

}  // namespace zun_app
