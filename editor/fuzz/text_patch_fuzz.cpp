// Feeds arbitrary bytes to the "ZPH1" reader: whatever it accepts must
// encode back to the same bytes, and placing and applying the hunks over the
// input itself must stay within bounds. The input's two halves also go
// through diff, whose one hunk must turn the first half into the second.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/patch/text_patch.h"

namespace {

void check_decoded(std::string_view bytes) {
    const std::optional<std::vector<editor::patch::Hunk>> hunks = editor::patch::decode(bytes);
    if (!hunks) return;
    if (editor::patch::encode(*hunks) != bytes) std::abort();

    const std::string_view text = bytes;
    if (editor::patch::fits_at(text, *hunks)) {
        editor::patch::apply(text, *hunks, editor::patch::recorded_positions(*hunks));
    }
    const editor::patch::LocateResult found = editor::patch::locate(text, *hunks);
    if (found.missing == 0) {
        if (found.positions.size() != hunks->size()) std::abort();
        // Located hunks match the text and do not overlap, so the result's
        // size follows from the strings alone.
        uint64_t expected = text.size();
        for (const editor::patch::Hunk& h : *hunks) expected = expected - h.removed.size() + h.inserted.size();
        if (editor::patch::apply(text, *hunks, found.positions).size() != expected) std::abort();
    } else if (!found.positions.empty()) {
        std::abort();
    }
}

void check_diff(std::string_view bytes) {
    const std::string_view base = bytes.substr(0, bytes.size() / 2);
    const std::string_view text = bytes.substr(bytes.size() / 2);
    const uint64_t context = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]) % 8;
    const std::vector<editor::patch::Hunk> hunks = editor::patch::diff(base, text, context);
    if (hunks.size() > 1 || (hunks.empty() != (base == text))) std::abort();
    if (!editor::patch::fits_at(base, hunks)) std::abort();
    if (editor::patch::apply(base, hunks, editor::patch::recorded_positions(hunks)) != text) std::abort();
    const std::optional<std::vector<editor::patch::Hunk>> back = editor::patch::decode(editor::patch::encode(hunks));
    if (!back || *back != hunks) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_decoded(bytes);
    check_diff(bytes);
    return 0;
}
