// A source tree for content-index tests: files written with modification
// times well in the past, builds whose clock runs an hour ahead (so no build
// takes a file for freshly written), a scan into a file table, and an index
// folder beside the tree.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "editor/workspace/index/build_content_index.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/table/file_table.h"
#include "tests/support/scratch_dir.h"

class IndexTree {
public:
    IndexTree() { std::filesystem::create_directories(root()); }

    std::filesystem::path root() const { return dir_.path() / "tree"; }
    std::filesystem::path index_dir() const { return dir_.path() / "root.zuncidx"; }
    const ScratchDir& scratch() const { return dir_; }

    // Writes `rel` with a modification time `age_s` seconds (plus a distinct
    // nanosecond count, so that rewrites differ in time) before now.
    std::filesystem::path write(const std::string& rel, const std::string& bytes, int64_t age_s = 3600) {
        const std::filesystem::path p = root() / rel;
        std::filesystem::create_directories(p.parent_path());
        const std::string text = bytes;
        ScratchDir::write_to(p, text);
        set_age(p, age_s);
        return p;
    }
    void set_age(const std::filesystem::path& p, int64_t age_s) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        timespec times[2];
        times[0].tv_sec = now.tv_sec - age_s;
        times[0].tv_nsec = static_cast<long>(++stamp_ % 1'000'000'000);
        times[1] = times[0];
        if (::utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
    }
    void remove(const std::string& rel) { std::filesystem::remove(root() / rel); }

    std::shared_ptr<const editor::FileTable> scan() {
        editor::ScanProgress progress;
        std::atomic<bool> cancel{false};
        editor::ScanResult r = editor::scan_tree(root(), editor::RootRules(), nullptr, 2, progress, cancel);
        if (!r.table) throw std::runtime_error("scan failed: " + r.error);
        return std::make_shared<const editor::FileTable>(std::move(*r.table));
    }

    // The row of `rel` in `table`.
    static uint64_t row_of(const editor::FileTable& table, const std::string& rel) {
        std::string r;
        for (uint64_t i = 0; i < table.file_count(); ++i) {
            editor::cidx::base_rel(table, i, r);
            if (r == rel) return i;
        }
        throw std::runtime_error("no row " + rel);
    }

    editor::cidx::BuildOptions options() const {
        editor::cidx::BuildOptions o;
        o.dir = index_dir();
        o.binding = {"tree-key", 0x1234, 4194304};
        o.threads = 2;
        o.memory_budget = 64u << 20;
        o.free_space = [] { return uint64_t{1} << 50; };
        // An hour ahead: the files a test has just written are long settled.
        o.clock = [] {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            return (static_cast<int64_t>(now.tv_sec) + 3600) * 1'000'000'000 + now.tv_nsec;
        };
        return o;
    }

    editor::cidx::BuildResult build(const std::shared_ptr<const editor::FileTable>& table) const {
        return build(table, options());
    }
    editor::cidx::BuildResult build(const std::shared_ptr<const editor::FileTable>& table,
                                    const editor::cidx::BuildOptions& o) const {
        editor::FileTableSnapshot snapshot{table, nullptr};
        return editor::cidx::build_content_index(snapshot, o);
    }

private:
    ScratchDir dir_;
    int64_t stamp_ = 0;
};
