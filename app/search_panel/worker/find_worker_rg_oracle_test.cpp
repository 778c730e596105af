// The worker's per-file match counts and span columns against ripgrep over a
// generated tree of CR LF and LF files with Cyrillic, Hebrew, CJK and emoji
// text and lines past the preview limit, searched through a file table with
// and without a content index built by the engine. Skipped where ripgrep is
// not installed.
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "app/search_panel/extract/extraction_journal.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/search_index.h"
#include "editor/workspace/rules/root_rules.h"
#include "tests/support/index_tree.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using zun_app::FindInFilesWorker;
using zun_app::MatchedFile;

// (path, 1-based line, 1-based byte column) of every match.
using Hits = std::set<std::tuple<std::string, int, uint64_t>>;

bool have_rg() { return std::system("command -v rg >/dev/null 2>&1") == 0; }

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string rg(const fs::path& root, const std::string& pattern, bool ignore_case, const char* mode) {
    return output_of(std::string("rg --no-ignore --hidden --no-config -F ") + (ignore_case ? "-i " : "-s ") + mode +
                     " -e " + quoted(pattern) + " " + quoted(root.string()));
}

// "path:count" lines.
std::map<std::string, uint64_t> rg_counts(const fs::path& root, const std::string& pattern, bool ignore_case) {
    std::map<std::string, uint64_t> counts;
    const std::string out = rg(root, pattern, ignore_case, "--count-matches --with-filename");
    for (size_t at = 0; at < out.size();) {
        const size_t nl = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, nl - at);
        const size_t colon = line.rfind(':');
        if (colon != std::string::npos) counts[line.substr(0, colon)] = std::stoull(line.substr(colon + 1));
        at = nl + 1;
    }
    return counts;
}

// "path:line:column:text" lines; no generated path holds a colon.
Hits rg_hits(const fs::path& root, const std::string& pattern, bool ignore_case) {
    Hits hits;
    const std::string out = rg(root, pattern, ignore_case, "--vimgrep");
    for (size_t at = 0; at < out.size();) {
        const size_t nl = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, nl - at);
        const size_t a = line.find(':');
        const size_t b = line.find(':', a + 1);
        const size_t c = line.find(':', b + 1);
        if (c != std::string::npos)
            hits.emplace(line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)),
                         std::stoull(line.substr(b + 1, c - b - 1)));
        at = nl + 1;
    }
    return hits;
}

// A tree of small source-like files: words from several scripts, a few
// needles in varying case, CR LF in every third file, and some lines longer
// than the 4,096 bytes a preview shows whole.
void generate(IndexTree& tree) {
    std::mt19937 random(20240611);
    const char* words[] = {"alpha", "needle", "Needle", "NEEDLE", "данные", "Данные", "שלום", "日本語", "🙂",
                           "needle🙂", "xneedlex", "beta", "gamma", "задача", "中文", "עולם", "needleneedle"};
    const size_t word_count = sizeof words / sizeof *words;
    for (int f = 0; f < 60; ++f) {
        const std::string eol = f % 3 == 0 ? "\r\n" : "\n";
        std::string text;
        const int lines = 5 + int(random() % 40);
        for (int l = 0; l < lines; ++l) {
            const bool long_line = random() % 25 == 0;
            const size_t target = long_line ? 6000 + random() % 3000 : 10 + random() % 80;
            std::string line;
            while (line.size() < target) {
                if (!line.empty()) line += random() % 7 == 0 ? "\t" : " ";
                line += words[random() % word_count];
            }
            text += line + eol;
        }
        const std::string folder = f % 4 == 0 ? "корень/" : f % 4 == 1 ? "src/深/" : "";
        tree.write(folder + "file" + std::to_string(f) + ".txt", text);
    }
}

class FindWorkerOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_rg()) GTEST_SKIP() << "ripgrep is not installed";
        generate(tree_);
        table_ = tree_.scan();
        ASSERT_EQ(tree_.build(table_).outcome, editor::cidx::BuildOutcome::Finished);
    }

    FindInFilesWorker::Root root(bool with_index) const {
        FindInFilesWorker::Root r;
        r.path = QFile::decodeName(QByteArray::fromStdString(tree_.root().string()));
        r.rules = std::make_shared<const editor::RootRules>();
        r.snapshot.table = table_;
        if (with_index) {
            r.index = std::make_shared<const editor::cidx::SearchIndex>(
                editor::cidx::OpenIndex::open(tree_.index_dir(), tree_.options().binding));
        }
        return r;
    }

    // The worker's hits and per-file counts.
    std::pair<Hits, std::map<std::string, uint64_t>> ours(const std::string& pattern, bool ignore_case,
                                                         bool with_index) {
        QSignalSpy batches(&worker_, &FindInFilesWorker::filesMatched);
        worker_.start({root(with_index)}, QString::fromStdString(pattern), !ignore_case, false, false, ++epoch_);
        Hits hits;
        std::map<std::string, uint64_t> counts;
        for (const QList<QVariant>& batch : batches) {
            for (const MatchedFile& f : batch[1].value<QList<MatchedFile>>()) {
                const std::string path = QFile::encodeName(f.file.path).toStdString();
                qsizetype span = 0;
                for (qsizetype l = 0; l < f.lines.size(); ++l) {
                    for (int m = 0; m < f.counts[l]; ++m, ++span)
                        hits.emplace(path, f.lines[l] + 1, uint64_t(f.spans[span].start) + 1);
                    counts[path] += uint64_t(f.counts[l]);
                }
            }
        }
        return {hits, counts};
    }

    IndexTree tree_;
    std::shared_ptr<const editor::FileTable> table_;
    ScratchDir journal_dir_;
    editor::PluginManager plugins_;
    zun_app::ExtractionJournal journal_{QFile::decodeName(QByteArray::fromStdString(journal_dir_.path().string()))};
    FindInFilesWorker worker_{plugins_, journal_};
    quint64 epoch_ = 0;
};

TEST_F(FindWorkerOracleTest, CountsAndColumnsEqualRipgrepWithAndWithoutTheIndex) {
    struct Query {
        std::string pattern;
        bool ignore_case;
    };
    const Query queries[] = {{"needle", false}, {"Needle", true}, {"данные", false}, {"日本語", false},
                             {"🙂", false},     {"שלום", false}, {"dle🙂", false}, {"absent text", false}};
    for (const Query& q : queries) {
        SCOPED_TRACE(q.pattern + (q.ignore_case ? " (any case)" : ""));
        const Hits expected_hits = rg_hits(tree_.root(), q.pattern, q.ignore_case);
        const auto expected_counts = rg_counts(tree_.root(), q.pattern, q.ignore_case);
        if (q.pattern != "absent text") {
            EXPECT_FALSE(expected_hits.empty());
        }
        for (const bool with_index : {false, true}) {
            SCOPED_TRACE(with_index ? "with the index" : "without an index");
            const auto [hits, counts] = ours(q.pattern, q.ignore_case, with_index);
            EXPECT_EQ(counts, expected_counts);
            EXPECT_EQ(hits, expected_hits);
        }
    }
}

}  // namespace
