// A plain text frozen for a save on another thread: the pieces of one moment
// of a piece table, its original buffer (a mapped one kept mapped while the
// frozen text lives) and a copy of the added bytes those pieces use. Taken
// on the table's thread; read on any, whatever the table does meanwhile,
// except replacing an original held in memory (a load), which the caller
// keeps from happening until the read is done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer/piece_table.h"

namespace zun_app {

class FrozenText {
public:
    static std::shared_ptr<const FrozenText> take(const editor::PieceTable& table);

    uint64_t size() const { return size_; }
    // Calls f once per slice in text order until it returns false; false
    // only when a read of the mapped original faulted (f was then left
    // without unwinding, as PieceTable::for_each_chunk says).
    bool for_each_chunk(const std::function<bool(std::string_view)>& f) const;
    // The whole text; nothing when the mapping faulted.
    std::optional<std::string> whole() const;
    // The mapped file behind the original was cut, grown or rewritten.
    bool changed_on_disk() const { return editor::PieceTable::mapping_changed_on_disk(mapping_); }

private:
    std::vector<editor::Piece> pieces_;
    std::string_view original_;
    std::shared_ptr<const void> mapping_;
    std::string added_;
    uint64_t size_ = 0;
};

}  // namespace zun_app
