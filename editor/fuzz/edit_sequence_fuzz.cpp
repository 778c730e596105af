// Reads the input as a program of edits and drives a piece table and a
// document through it, checking every step against a plain string (and, for
// the document, a model of its undo and redo histories and its saved state).
//
// Input: byte 0 picks how the table starts (empty, owned text, progressive
// with a small block), byte 1 the size of the starting text; then one
// operation per byte, each taking its operands from the bytes after it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer/buffer_line_index.h"
#include "editor/buffer/piece_table.h"
#include "editor/document/document.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint64_t below(uint64_t bound) {  // in [0, bound)
        if (bound == 0) return 0;
        const uint64_t v = (uint64_t{byte()} << 8) | byte();
        return v % bound;
    }
    // Up to 12 bytes of text drawn from ASCII, line breaks and multi-byte UTF-8.
    std::string text() {
        static const char* const kParts[] = {"a", "b", "\n", "\r\n", "\r", " ", "\t",
                                             "\xc3\xa9", "\xe4\xb8\xad", "\xd7\xa9", "\xf0\x9f\x98\x80", "\n\n"};
        const size_t n = byte() % 6;
        std::string out;
        for (size_t i = 0; i < n; ++i) out += kParts[byte() % std::size(kParts)];
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

[[noreturn]] void fail() { std::abort(); }

std::vector<uint64_t> line_starts(const std::string& text) {
    std::vector<uint64_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') starts.push_back(i + 1);
    }
    return starts;
}

// The table holds `model`; with an exact index every line answer agrees.
void check_table(const editor::PieceTable& table, const std::string& model, Input& in) {
    if (table.size() != model.size()) fail();
    if (table.substr(0, model.size() + 1) != model) fail();
    if (!table.verify_invariants()) fail();
    if (table.is_progressive()) {
        // Estimates, yet monotonic.
        const uint32_t a = static_cast<uint32_t>(in.below(64));
        if (table.offset_of_line(a) > table.offset_of_line(a + 1)) fail();
        return;
    }
    const std::vector<uint64_t> starts = line_starts(model);
    if (table.line_count() != starts.size()) fail();
    for (int probe = 0; probe < 3; ++probe) {
        const uint32_t line = static_cast<uint32_t>(in.below(starts.size() + 2));
        const uint64_t expected = line < starts.size() ? starts[line] : model.size();
        if (table.offset_of_line(line) != expected) fail();
        const uint64_t offset = in.below(model.size() + 1);
        const uint32_t at = static_cast<uint32_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                                  starts.begin() - 1);
        if (table.line_at(offset) != at) fail();
        if (table.to_position(table.to_location(offset)) != offset) fail();
    }
}

std::string starting_text(Input& in) {
    const size_t n = in.byte() % 200;
    std::string text;
    while (text.size() < n) text += in.text() + "x";
    return text;
}

void run_table(Input& in) {
    const uint8_t start = in.byte() % 3;
    const std::string original = starting_text(in);
    const uint64_t block_size = 8 + in.byte() % 56;
    editor::PieceTable table;
    if (start == 1) table = editor::PieceTable(original);
    if (start == 2) table.seed_progressive(original, block_size);
    std::string model = start == 0 ? std::string() : original;
    bool edited = false;

    struct Kept {
        editor::PieceTable::Snapshot snapshot;
        std::string text;
    };
    std::vector<Kept> kept;
    for (int step = 0; step < 64 && !in.done(); ++step) {
        switch (in.byte() % 8) {
            case 0: {
                const uint64_t at = in.below(model.size() + 2);
                const std::string bytes = in.text();
                const auto [from, to] = table.insert(at, bytes);
                const uint64_t pos = std::min<uint64_t>(at, model.size());
                if (bytes.empty()) break;
                if (from != pos || to != pos + bytes.size()) fail();
                model.insert(pos, bytes);
                edited = true;
                break;
            }
            case 1: {
                const uint64_t at = in.below(model.size() + 2);
                const uint64_t n = in.below(16);
                const std::string removed = table.erase(at, n);
                const std::string expected = at < model.size() ? model.substr(at, n) : std::string();
                if (removed != expected) fail();
                if (!expected.empty()) {
                    model.erase(at, n);
                    edited = true;
                }
                break;
            }
            case 2:
                if (kept.size() < 8) kept.push_back({table.snapshot(), model});
                break;
            case 3:
                if (!kept.empty()) {
                    const Kept& k = kept[in.below(kept.size())];
                    table.restore(k.snapshot);
                    model = k.text;
                }
                break;
            case 4: {  // a background block, current or stale
                const uint64_t blocks = (original.size() + block_size - 1) / block_size;
                if (start != 2 || blocks == 0) break;
                const uint64_t b = in.below(blocks);
                const std::string_view bytes = std::string_view(original).substr(b * block_size, block_size);
                const uint64_t version = in.byte() % 4 == 0 ? table.version() - 1 : table.version();
                table.ingest_block_from_worker(b, editor::scan_block(bytes), version);
                break;
            }
            case 5:
                if (!table.finalize_lines()) fail();
                break;
            case 6:
                if (table.release_mmap_to_owned(64u << 20)) fail();  // nothing here is mapped
                break;
            case 7: {
                editor::BufferLineIndex full;
                full.scan_original(start == 0 ? std::string_view() : std::string_view(original));
                const bool taken = table.restore_full_index(std::move(full)) != 0;
                if (taken && edited) fail();
                if (taken && model != (start == 0 ? std::string() : original)) fail();
                break;
            }
        }
        check_table(table, model, in);
    }
    // Every snapshot still reads back its own text, with exact lines once complete.
    table.finalize_lines();
    for (const Kept& k : kept) {
        table.restore(k.snapshot);
        check_table(table, k.text, in);
    }
}

// The document's state as the model sees it: the text, its line endings,
// and an id that is new for every text an edit produced (the empty text is
// always 0, as an empty table has no root).
struct State {
    std::string text;
    editor::EolKind eol = editor::EolKind::Lf;
    uint64_t id = 0;
};

void run_document(Input& in) {
    editor::Document doc;
    State current{starting_text(in), editor::EolKind::Lf, 0};
    doc.replace_all(current.text);
    if (doc.table.substr(0, doc.table.size()) != current.text) {
        // replace_all normalises line breaks; take what it holds.
        current.text = doc.table.substr(0, doc.table.size());
        current.eol = doc.eol;
    }
    uint64_t next_id = 1;
    current.id = current.text.empty() ? 0 : next_id++;
    State clean = current;
    std::vector<State> undo;
    std::vector<State> redo;
    uint64_t group = 0;

    auto record = [&](const State& before, uint64_t key) {
        if (key == 0 || key != group) {
            undo.push_back(before);
            redo.clear();
        }
        group = key;
    };
    for (int step = 0; step < 64 && !in.done(); ++step) {
        switch (in.byte() % 6) {
            case 0: {
                const uint64_t at = in.below(current.text.size() + 2);
                const std::string bytes = in.text();
                const uint64_t key = in.byte() % 3;
                const bool done = doc.insert(at, bytes, key);
                if (done != !bytes.empty()) fail();
                if (!done) break;
                const State before = current;
                current.text.insert(std::min<uint64_t>(at, current.text.size()), bytes);
                current.id = next_id++;
                record(before, key);
                break;
            }
            case 1: {
                const uint64_t at = in.below(current.text.size() + 2);
                const uint64_t n = in.below(16);
                const uint64_t key = in.byte() % 3;
                const std::string removed = doc.erase(at, n, key);
                const std::string expected = at < current.text.size() ? current.text.substr(at, n) : std::string();
                if (removed != expected) fail();
                if (expected.empty()) break;
                const State before = current;
                current.text.erase(at, n);
                current.id = current.text.empty() ? 0 : next_id++;
                record(before, key);
                break;
            }
            case 2:
                if (doc.undo() != !undo.empty()) fail();
                if (!undo.empty()) {
                    redo.push_back(current);
                    current = undo.back();
                    undo.pop_back();
                    group = 0;
                }
                break;
            case 3:
                if (doc.redo() != !redo.empty()) fail();
                if (!redo.empty()) {
                    undo.push_back(current);
                    current = redo.back();
                    redo.pop_back();
                    group = 0;
                }
                break;
            case 4: {
                const editor::EolKind kind = static_cast<editor::EolKind>(in.byte() % 3);
                const bool changed = doc.set_eol(kind);
                if (changed != (kind != current.eol)) fail();
                if (!changed) break;
                undo.push_back(current);
                redo.clear();
                group = 0;
                current.eol = kind;
                break;
            }
            case 5:
                doc.mark_saved_at("fuzz.txt");
                clean = current;
                group = 0;
                break;
        }
        if (doc.table.substr(0, doc.table.size()) != current.text) fail();
        if (doc.eol != current.eol) fail();
        if (doc.can_undo() != !undo.empty() || doc.can_redo() != !redo.empty()) fail();
        const bool dirty = current.id != clean.id || current.eol != clean.eol;
        if (doc.dirty() != dirty) fail();
        check_table(doc.table, current.text, in);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Input in(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        run_table(in);
    } else {
        run_document(in);
    }
    return 0;
}
