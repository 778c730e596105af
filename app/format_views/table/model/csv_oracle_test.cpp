// The model against Python's csv.reader (dialects "excel" and "excel-tab",
// files opened with newline="" and the utf-8-sig codec) for files that keep
// to RFC 4180, and the few inputs where the model reads differently on
// purpose, each with the model's own answer.
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/format_views/table/model/csv_model.h"
#include "editor/buffer/piece_table.h"
#include "scratch_dir.h"

namespace {

using zun_app::CsvModel;
using Rows = std::vector<std::vector<std::string>>;

struct Fixture {
    const char* name;
    std::string bytes;
};

const char kReader[] = R"(
import csv, json, sys
out = []
for path in sys.argv[1:]:
    dialect = "excel-tab" if path.endswith(".tsv") else "excel"
    with open(path, newline="", encoding="utf-8-sig") as f:
        out.append(list(csv.reader(f, dialect=dialect)))
sys.stdout.write(json.dumps(out))
)";

std::string extension_of(const std::string& name) { return name.substr(name.rfind('.') + 1); }

Rows model_rows(const std::string& bytes, const std::string& extension) {
    editor::PieceTable table(bytes);
    const CsvModel model(table, extension);
    Rows rows;
    for (int r = 0; r < model.row_count(); ++r) rows.push_back(model.row_cells(r));
    return rows;
}

// Python's rows for each file, in order; empty when Python is not there.
std::vector<Rows> python_rows(const ScratchDir& dir, const std::vector<Fixture>& fixtures) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) return {};
    QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(kReader)};
    for (const Fixture& f : fixtures) arguments << QString::fromStdString(dir.write(f.name, f.bytes).string());
    QProcess process;
    process.start(python, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    const QJsonArray files = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    std::vector<Rows> result;
    for (const QJsonValue& file : files) {
        Rows rows;
        for (const QJsonValue& row : file.toArray()) {
            std::vector<std::string> cells;
            for (const QJsonValue& cell : row.toArray()) cells.push_back(cell.toString().toStdString());
            rows.push_back(std::move(cells));
        }
        result.push_back(std::move(rows));
    }
    return result;
}

std::string long_cjk_cell() {
    const std::string pieces[] = {"漢", "字", "表", "，", "\"\"", ",", "🙂"};
    std::string cell;
    for (int i = 0; i < 100000; ++i) cell += pieces[i % 7];
    return cell;
}

TEST(CsvOracle, FilesThatKeepToTheRfcReadAsPythonReadsThem) {
    const std::vector<Fixture> fixtures = {
        {"doubled.csv", "id,quote\n1,\"He said \"\"hi\"\"\"\n2,\"\"\"start\"\n3,\"a\"\"\"\"b\"\n"},
        {"breaks.csv", "a,b\r\n\"line1\nline2\",\"x\r\ny\"\r\n\"\n\",\"\r\n\"\r\n"},
        {"bom.csv", "\xEF\xBB\xBFимя,город\r\nАнна,Москва\r\n"},
        {"empty_fields.csv", "a,,c,\n,,,\n\"\",x,\"\"\n,\n"},
        {"scripts.csv", "名前,都市,😀\n\"東京, 日本\",\"🙂👍🏽\",Ёж\nשם,\"مرحبا, عالم\",שלום\n"},
        {"long_cell.csv", "head,after\n\"" + long_cjk_cell() + "\",tail\n"},
        {"cells.tsv", "a\tb\tc\n\"x\ty\"\t\"q\"\"\n\"\tz\n1\t\t3\r\n"},
        {"no_final_break.csv", "a,b\n1,2"},
        {"spaces.csv", " a , b \n\"c\" ,d\n"},
        {"one_cell.csv", "x\n"},
    };
    ScratchDir dir;
    const std::vector<Rows> expected = python_rows(dir, fixtures);
    if (expected.empty() && !HasFailure()) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(expected.size(), fixtures.size());
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const Rows rows = model_rows(fixtures[i].bytes, extension_of(fixtures[i].name));
        EXPECT_EQ(rows, expected[i]) << fixtures[i].name;
    }
}

TEST(CsvOracle, WhereTheModelReadsOtherwiseOnPurpose) {
    struct Case {
        Fixture file;
        Rows model;  // the model's answer; Python's differs
    };
    const std::vector<Case> cases = {
        // A quote inside an unquoted cell opens a quoted run (Python keeps
        // it as a character).
        {{"inner_quote.csv", "ab\"c,d\"e\n"}, {{"abc,de"}}},
        {{"inner_quote_2.csv", "h\n5\"x\n"}, {{"h"}, {"5x"}}},
        // An empty line is a row of one empty cell (Python gives no cell).
        {{"blank_line.csv", "a\n\nb\n"}, {{"a"}, {""}, {"b"}}},
        // A lone CR is an ordinary byte (Python ends the row there).
        {{"lone_cr.csv", "a\rb,c\n"}, {{"a\rb", "c"}}},
        // Line breaks at the end of an unclosed quote are the row's end.
        {{"unclosed.csv", "a\n\"b\nc\n"}, {{"a"}, {"b\nc"}}},
    };
    std::vector<Fixture> files;
    for (const Case& c : cases) files.push_back(c.file);
    ScratchDir dir;
    const std::vector<Rows> python = python_rows(dir, files);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Fixture& file = cases[i].file;
        EXPECT_EQ(model_rows(file.bytes, extension_of(file.name)), cases[i].model) << file.name;
        if (python.size() == cases.size()) {
            EXPECT_NE(python[i], cases[i].model) << file.name << " is no difference";
        }
    }
}

}  // namespace
