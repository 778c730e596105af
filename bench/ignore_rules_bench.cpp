// Ignore rules over every path of a real source tree ($ZUN_BENCH_CORPUS, the
// Linux tree that scripts/bench prepares): the default exclude list alone,
// and the tree's own ".gitignore" files through ignore chains.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/rules/ignore_list.h"
#include "editor/workspace/rules/root_rules.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string path;    // relative to the root
    size_t parent_len;   // length of the folder part of `path`
    bool is_dir;
};

std::vector<Entry> list_tree(const fs::path& root) {
    std::vector<Entry> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string rel = it->path().lexically_relative(root).string();
        const size_t slash = rel.rfind('/');
        out.push_back({rel, slash == std::string::npos ? 0 : slash, it->is_directory(ec) && !it->is_symlink(ec)});
    }
    return out;
}

}  // namespace

int main() {
    const fs::path root = bench::corpus_dir("ignore_rules_bench");
    if (root.empty()) return 0;
    const std::vector<Entry> entries = list_tree(root);
    bench::figure("ignore_rules_paths", static_cast<double>(entries.size()), "paths");

    // The ten default excludes, every path, best of five passes.
    const editor::IgnoreList& defaults = editor::default_root_rules().excludes;
    double best = 1e300;
    size_t ignored = 0;
    for (int pass = 0; pass < 5; ++pass) {
        size_t hits = 0;
        bench::Stopwatch watch;
        for (const Entry& e : entries) hits += defaults.match(e.path, e.is_dir) == editor::IgnoreList::kIgnored;
        best = std::min(best, watch.seconds());
        ignored = hits;
    }
    bench::figure("default_excludes_match", best * 1e9 / static_cast<double>(entries.size()), "ns/path");
    bench::figure("default_excludes_ignored", static_cast<double>(ignored), "paths");

    // The tree's own ignore files: chains built through a fresh cache (files
    // read on the way), then asked again through the filled cache.
    editor::RulesConfig config;
    config.use_ignore_files = true;
    config.ignore_case = false;
    const editor::RootRules rules(config);
    editor::IgnoreChainCache cache;
    size_t chain_ignored = 0;
    bench::Stopwatch cold;
    for (const Entry& e : entries) {
        const std::string folder = e.path.substr(0, e.parent_len);
        chain_ignored += editor::chain_for_dir(rules, root, folder, cache)->is_ignored(e.path, e.is_dir);
    }
    const double cold_s = cold.seconds();
    bench::figure("gitignore_chain_build_and_ask", cold_s * 1e9 / static_cast<double>(entries.size()), "ns/path");
    bench::figure("gitignore_chain_ignored", static_cast<double>(chain_ignored), "paths");

    std::vector<std::pair<const editor::IgnoreChain*, const Entry*>> asked;
    asked.reserve(entries.size());
    for (const Entry& e : entries) asked.emplace_back(cache.at(e.path.substr(0, e.parent_len)).get(), &e);
    best = 1e300;
    for (int pass = 0; pass < 5; ++pass) {
        size_t hits = 0;
        bench::Stopwatch watch;
        for (const auto& [chain, e] : asked) hits += chain->is_ignored(e->path, e->is_dir);
        best = std::min(best, watch.seconds());
        if (hits != chain_ignored) std::fprintf(stderr, "ignore_rules_bench: verdicts changed between passes\n");
    }
    bench::figure("gitignore_chain_is_ignored", best * 1e9 / static_cast<double>(entries.size()), "ns/path");
    return 0;
}
