#include "app/save_pipeline/frozen_text.h"

#include <algorithm>
#include <cstring>

#include "editor/io/mapping_guard.h"

namespace zun_app {

std::shared_ptr<const FrozenText> FrozenText::take(const editor::PieceTable& table) {
    auto frozen = std::make_shared<FrozenText>();
    const editor::PieceTable::Snapshot now = table.snapshot();
    frozen->pieces_ = table.pieces(now);
    frozen->size_ = now.size;
    frozen->original_ = table.buffer_view(editor::BufferKind::Original);
    frozen->mapping_ = table.original_mapping();
    uint64_t added_end = 0;
    for (const editor::Piece& piece : frozen->pieces_) {
        if (piece.buffer == editor::BufferKind::Added) added_end = std::max(added_end, piece.start + piece.length);
    }
    frozen->added_ = std::string(table.buffer_view(editor::BufferKind::Added).substr(0, added_end));
    return frozen;
}

bool FrozenText::for_each_chunk(const std::function<bool(std::string_view)>& f) const {
    for (const editor::Piece& piece : pieces_) {
        const bool original = piece.buffer == editor::BufferKind::Original;
        const std::string_view buffer = original ? original_ : std::string_view(added_);
        if (piece.start > buffer.size()) return false;
        const std::string_view slice = buffer.substr(piece.start, piece.length);
        if (!original || mapping_ == nullptr) {
            if (!f(slice)) return true;
            continue;
        }
        bool go = true;
        if (!editor::run_guarded([&go, &f, slice] { go = f(slice); })) return false;
        if (!go) return true;
    }
    return true;
}

std::optional<std::string> FrozenText::whole() const {
    std::string text(static_cast<size_t>(size_), '\0');
    size_t at = 0;
    const bool read = for_each_chunk([&text, &at](std::string_view slice) {
        std::memcpy(text.data() + at, slice.data(), std::min(slice.size(), text.size() - at));
        at += slice.size();
        return at <= text.size();
    });
    if (!read || at != text.size()) return std::nullopt;
    return text;
}

}  // namespace zun_app
