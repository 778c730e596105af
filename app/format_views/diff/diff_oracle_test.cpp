// The model and the body against git and diff themselves: records made from
// their unified output the way a provider makes them, then the model's two
// columns read back as the two files, its counts against --numstat, and the
// body's bands against the "@@" headers and the lines each hunk holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/format_views/diff/diff_body.h"
#include "app/format_views/diff/diff_view.h"
#include "git_sandbox.h"
#include "qt_printers.h"
#include "scratch_dir.h"
#include "unified_diff_records.h"

namespace {

using zun_app::DiffModel;
using zun_test::UnifiedDiffRecords;

// Lines in several scripts; `eol` ends each, the last one too unless
// `final_eol` is false.
std::string text_of(const std::vector<std::string>& lines, const std::string& eol, bool final_eol = true) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || final_eol) text += eol;
    }
    return text;
}

std::vector<std::string> base_lines() {
    const char* const words[] = {"строка", "漢字の行", "שורה", "ligne «é»", "emoji 🙂👍🏽", "plain ascii", "Ёлка"};
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) lines.push_back(std::to_string(i) + " " + words[i % 7] + " " + std::to_string(i * 37));
    return lines;
}

// Edits of every kind: a changed line, an insertion, a deletion, and a
// change of the last line.
std::vector<std::string> edited(std::vector<std::string> lines, int variant) {
    if (variant == 0) {
        lines[2] = "3 ligne «é» changée 111";
        lines[6] = "7 строка изменена 259";
        lines.insert(lines.begin() + 20, {"вставка 🙂", "新しい行"});
        lines.erase(lines.begin() + 40, lines.begin() + 43);
        lines.back() = "последняя, другая";
    } else {
        lines[0] = "1 first line, rewritten";
        lines[1] = "2 שורה חדשה 74";
        lines.erase(lines.begin() + 30);
        lines.push_back("appended שלום");
    }
    return lines;
}

std::vector<std::string> header_lines(const std::string& unified) {
    std::vector<std::string> headers;
    std::istringstream in(unified);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("@@")) headers.push_back(line);
    }
    return headers;
}

// For each hunk of the unified output, how many of its lines are context,
// removed or added: the rows its band must stand before.
std::vector<int> hunk_line_counts(const std::string& unified) {
    std::vector<int> counts;
    std::istringstream in(unified);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("@@")) {
            counts.push_back(0);
        } else if (!counts.empty() && !line.empty() && (line[0] == ' ' || line[0] == '-' || line[0] == '+')) {
            ++counts.back();
        }
    }
    return counts;
}

QStringList qlines(const std::string& bytes) {
    QStringList lines;
    for (const std::string& line : UnifiedDiffRecords::lines_of(bytes)) lines << QString::fromStdString(line);
    return lines;
}

// Everything the model and the body must agree on with the diff tool.
void check_against(const std::string& old_bytes, const std::string& new_bytes, const std::string& unified,
                   const std::string& numstat, const QString& path, int mode, const std::string& revision) {
    const UnifiedDiffRecords records(old_bytes, unified, revision);
    const DiffModel model = zun_app::DiffView::from_abi(records.diff(), records.hunks(), path, mode);

    QStringList left, right;
    int next_left = 1, next_right = 1;
    for (const zun_app::DiffRow& row : model.rows) {
        if (row.kind != zun_app::kDiffRowAdded) {
            EXPECT_EQ(row.left_line, next_left++);
            left << row.text;
        }
        if (row.kind != zun_app::kDiffRowRemoved) {
            EXPECT_EQ(row.right_line, next_right++);
            right << row.text;
        }
    }
    EXPECT_EQ(left, qlines(old_bytes));
    EXPECT_EQ(right, qlines(new_bytes));

    // Each changed part is the text between the common start and end.
    int spanned = 0;
    for (qsizetype i = 0; i < model.rows.size(); ++i) {
        spanned += model.rows[i].spans.isEmpty() ? 0 : 1;
        const EditorSideBySideRow& record = records.diff()->rows[i];
        for (qsizetype s = 0; s < model.rows[i].spans.size(); ++s) {
            const std::string bytes = std::string(record.text).substr(static_cast<size_t>(record.spans[2 * s]),
                                                                      static_cast<size_t>(record.spans[2 * s + 1]));
            const zun_app::DiffSpan span = model.rows[i].spans[s];
            EXPECT_EQ(model.rows[i].text.mid(span.start, span.length), QString::fromStdString(bytes));
        }
    }

    EXPECT_GE(spanned, 2) << "the edits change lines in place";

    std::istringstream counts(numstat);
    int added = -1, removed = -1;
    counts >> added >> removed;
    EXPECT_EQ(model.added, added);
    EXPECT_EQ(model.removed, removed);
    EXPECT_EQ(model.staged, mode == 1 ? 1 : 0);

    const std::vector<std::string> headers = header_lines(unified);
    ASSERT_EQ(model.hunks.size(), static_cast<qsizetype>(headers.size()));
    ASSERT_GE(headers.size(), 3u) << "the edits lie far enough apart for hunks of their own";
    for (size_t k = 0; k < headers.size(); ++k) {
        EXPECT_EQ(model.hunks[static_cast<qsizetype>(k)].header, QString::fromStdString(headers[k]));
    }

    zun_app::DiffBody body(&model);
    body.rebuild_layout();
    const std::vector<int> line_counts = hunk_line_counts(unified);
    int band = -1;
    std::vector<int> rows_after_band(headers.size(), 0);
    std::vector<int> bands;
    for (const zun_app::DiffItem& item : body.items()) {
        if (item.kind == zun_app::kItemBand) {
            bands.push_back(item.index);
            band = item.index;
        } else if (body.hunk_of_row()[static_cast<size_t>(item.index)] >= 0) {
            // A hunk's rows follow its own band, with no other band between.
            EXPECT_EQ(body.hunk_of_row()[static_cast<size_t>(item.index)], band);
            ++rows_after_band[static_cast<size_t>(band)];
        }
    }
    std::vector<int> in_order(headers.size());
    for (size_t k = 0; k < in_order.size(); ++k) in_order[k] = static_cast<int>(k);
    EXPECT_EQ(bands, in_order);
    EXPECT_EQ(rows_after_band, line_counts);
}

class DiffOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
    }
};

TEST_F(DiffOracleTest, StagedAndUnstagedDiffsOfARepositoryReadBackAsTheirFiles) {
    struct Case {
        const char* name;
        std::string eol;
        bool final_eol;
    };
    const std::vector<Case> cases = {
        {"LF", "\n", true},
        {"CR LF", "\r\n", true},
        {"a last line without a line break", "\n", false},
    };
    const std::string file = "заметки.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitSandbox git;
        const std::string identity = "-c user.name=Zun -c user.email=zun@example.invalid ";
        git.file(file, text_of(base_lines(), c.eol, c.final_eol));
        git.run("add -- " + file);
        git.run(identity + "commit -qm base");
        git.file(file, text_of(edited(base_lines(), 0), c.eol, c.final_eol));
        git.run("add -- " + file);
        git.file(file, text_of(edited(edited(base_lines(), 0), 1), c.eol, c.final_eol));
        const QString path = QString::fromStdString((git.root() / file).string());

        SCOPED_TRACE("unstaged");
        check_against(git.run("show :" + file), ScratchDir::read(git.root() / file), git.run("diff -U3 -- " + file),
                      git.run("diff --numstat -- " + file), path, 0, "");
        SCOPED_TRACE("staged");
        std::string revision = git.run("rev-parse --short HEAD");
        while (!revision.empty() && revision.back() == '\n') revision.pop_back();
        check_against(git.run("show HEAD:" + file), git.run("show :" + file), git.run("diff --cached -U3 -- " + file),
                      git.run("diff --cached --numstat -- " + file), path, 1, revision);
        const UnifiedDiffRecords records("", "", revision);
        EXPECT_EQ(zun_app::DiffView::from_abi(records.diff(), nullptr, path, 1).revision, QString::fromStdString(revision));
    }
}

TEST_F(DiffOracleTest, TwoFilesOutsideGitAgreeWithDiffU) {
    if (std::system("diff --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "diff is not installed";
    const ScratchDir dir;
    const std::string old_bytes = text_of(base_lines(), "\r\n", false);
    const std::string new_bytes = text_of(edited(base_lines(), 0), "\r\n", false);
    const auto old_path = dir.write("old.txt", old_bytes);
    const auto new_path = dir.write("new.txt", new_bytes);
    const auto out = dir.path("out");
    const std::string command = "diff -u '" + old_path.string() + "' '" + new_path.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);  // 1: the files differ
    const std::string unified = ScratchDir::read(out);
    int added = 0, removed = 0;
    std::istringstream in(unified);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("+") && !line.starts_with("+++")) ++added;
        if (line.starts_with("-") && !line.starts_with("---")) ++removed;
    }
    check_against(old_bytes, new_bytes, unified, std::to_string(added) + " " + std::to_string(removed),
                  QString::fromStdString(new_path.string()), 0, "");
}

}  // namespace
