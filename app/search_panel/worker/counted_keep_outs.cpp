#include "app/search_panel/worker/counted_keep_outs.h"

#include "app/search_panel/extract/extraction_journal.h"

namespace zun_app {

editor::TextExtractor counting_keep_outs(editor::TextExtractor inner, ExtractionJournal& journal,
                                         std::atomic<uint64_t>& kept_out) {
    if (journal.quarantine().empty()) return inner;
    editor::TextExtractor counted;
    counted.is_rich = inner.is_rich;
    counted.extract = [extract = std::move(inner.extract), &journal, &kept_out](
                          const std::filesystem::path& path, std::string_view bytes,
                          const std::function<bool()>& cancel) -> std::optional<std::string> {
        const std::optional<editor::FileIdentity> identity = ExtractionJournal::identity_of(path.native());
        if (identity && journal.keeps_out(*identity)) {
            kept_out.fetch_add(1, std::memory_order_relaxed);
            return std::nullopt;
        }
        return extract ? extract(path, bytes, cancel) : std::nullopt;
    };
    return counted;
}

}  // namespace zun_app
