// Feeds arbitrary bytes to the "ZUNFTAB" loader, with the key and stamp taken
// from the bytes themselves so that the input can pass the binding checks.
// Whatever the loader accepts must be valid and must save back to the very
// same bytes; it then goes through the table's consumers, whose searches by
// path rely on the table's order: the merge of an empty overlay gives the
// table back, removing folders through the change overlay leaves exactly the
// folders outside them, a search lists every row once, and the content index
// matches and selects rows within the table.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "editor/io/little_endian.h"
#include "editor/workspace/index/index_manifest.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/select_files.h"
#include "editor/workspace/index/segment_writer.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/overlay/overlay_merge.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/search/file_search.h"
#include "editor/workspace/table/file_table_file.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/zun-ftab-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        dir = pattern;
        fs::create_directories(dir / "root");
        // An index of a few paths a table may hold.
        const editor::cidx::IndexBinding binding{"fuzz", 1, 4194304};
        index_dir = dir / "i.zuncidx";
        fs::create_directories(index_dir);
        std::vector<editor::cidx::SegmentFile> files = {{"a", 1, 0, {}}, {"a/b", 2, 0, {}}, {"x.txt", 0, 0, {}}};
        std::vector<uint64_t> pairs = {(uint64_t{0x616263} << 32) | 0, (uint64_t{0x616263} << 32) | 1,
                                       (uint64_t{0x626364} << 32) | 2};
        if (!editor::cidx::write_segment(editor::cidx::segment_path(index_dir, 1), pairs, files, nullptr, nullptr) ||
            !editor::cidx::save_manifest(index_dir, {"fuzz", 1, 4194304, {1}}))
            std::abort();
        index = editor::cidx::OpenIndex::open(index_dir, binding);
        if (index.views().size() != 1) std::abort();
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    fs::path index_dir;
    editor::cidx::OpenIndex index;
};

void check_consumers(const std::shared_ptr<const editor::FileTable>& table, const Scratch& scratch) {
    const editor::FileTableSnapshot plain{table, nullptr};
    const std::optional<editor::FileTable> same = editor::merge(plain);
    if (!same || same->dir_paths != table->dir_paths || same->file_count() != table->file_count()) std::abort();
    for (size_t i = 0; i < table->file_count(); ++i) {
        if (same->file_name(i) != table->file_name(i) || same->verdict(i) != table->verdict(i)) std::abort();
    }

    // The root holds nothing: every folder named as changed is found gone.
    if (table->dir_count() > 1) {
        std::vector<std::string> gone = {table->dir_paths[table->dir_count() / 2], table->dir_paths.back()};
        // Folders inside another named one would send the overlay up to
        // their nearest remaining ancestor: keep the two apart.
        if (gone[1] == gone[0] || gone[1].starts_with(gone[0] + "/")) gone.pop_back();
        std::vector<std::string> changed;
        for (const std::string& g : gone) changed.push_back(g + "/f");
        const std::atomic<bool> cancel{false};
        const editor::ApplyResult applied =
            editor::apply_changes(plain, editor::RootRules(), changed, cancel);
        if (applied.status == editor::ApplyStatus::Applied && applied.overlay) {
            const std::optional<editor::FileTable> merged = editor::merge({table, applied.overlay});
            if (!merged) std::abort();
            const auto below = [&](const std::string& path) {
                for (const std::string& g : gone)
                    if (path == g || path.starts_with(g + "/")) return true;
                return false;
            };
            std::vector<std::string> kept;
            for (const std::string& path : table->dir_paths)
                if (!below(path)) kept.push_back(path);
            if (merged->dir_paths != kept) std::abort();
        }
    }

    if (table->file_count() <= 64) {
        editor::FileSearchOptions options;
        options.threads = 1;
        size_t listed = 0;
        options.progress = [&](size_t n) { listed = n; };
        const editor::FileSearchOutcome outcome =
            editor::file_search(*table, "abc", options, [](editor::FileSearchResult) { std::abort(); });
        if (!outcome.complete() || listed != table->file_count() || outcome.unreadable_files > table->file_count())
            std::abort();
    }

    const editor::cidx::TableMatch match = editor::cidx::TableMatch::make(scratch.index, *table, nullptr);
    if (match.size() != table->file_count()) std::abort();
    const auto selection = editor::cidx::select_files(scratch.index, match, *table, "abc", {}, nullptr);
    if (!selection || selection->search.size() != table->file_count() ||
        selection->vouched.size() != table->file_count())
        std::abort();
    for (size_t i = 0; i < table->file_count(); ++i) {
        if (selection->vouched[i] && !selection->search[i]) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path input = scratch.dir / "in.zunftab";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string key;
    uint64_t stamp = 0;
    if (bytes.size() >= 48) {
        const uint64_t key_length = editor::load_le<uint32_t>(bytes.data() + 12);
        stamp = editor::load_le<uint64_t>(bytes.data() + 16);
        if (key_length <= bytes.size() - 48) key = bytes.substr(48, key_length);
    }
    std::optional<editor::FileTable> loaded = editor::load_file_table(input, key, stamp, scratch.dir / "root");
    if (!loaded) return 0;
    if (loaded->verdicts_learned() != 0) std::abort();
    if (loaded->dir_first_file.back() != loaded->file_count()) std::abort();
    for (size_t i = 0; i < loaded->file_count(); ++i) {
        if (static_cast<uint8_t>(loaded->verdict(i)) > 2) std::abort();
        (void)loaded->file_path(i);
    }
    const fs::path again = scratch.dir / "out.zunftab";
    if (!editor::save_file_table(*loaded, key, stamp, again)) std::abort();
    {
        std::ifstream in(again, std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (saved != bytes) std::abort();
    }
    check_consumers(std::make_shared<const editor::FileTable>(std::move(*loaded)), scratch);
    return 0;
}
