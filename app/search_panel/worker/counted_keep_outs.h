// A run's own count of the rich documents the extraction journal keeps out
// (they made their reader crash in an earlier run): the journal counts for
// the whole program, while a finish report needs this run's number.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/workspace/search/text_extractor.h"

namespace zun_app {

class ExtractionJournal;

// `inner` with every document `journal` keeps out answered with no text
// and added to `kept_out`; both must outlive the copies. Costs nothing
// while the journal keeps nothing out.
editor::TextExtractor counting_keep_outs(editor::TextExtractor inner, ExtractionJournal& journal,
                                         std::atomic<uint64_t>& kept_out);

}  // namespace zun_app
