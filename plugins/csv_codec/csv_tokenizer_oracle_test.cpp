// The CSV highlighter against Python's csv module (dialects excel and
// excel-tab) on generated RFC 4180 files: every row cut at a line feed
// outside quotes holds one delimiter span fewer than Python's fields, and
// every header or odd-column span, unquoted, is Python's field. Where the
// highlighter differs on purpose (a lone CR ends no row, a quote inside an
// unquoted field opens quotes) the tokenizer's case table holds its answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "csv_codec.h"
#include "csv_tokenizer.h"

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kReader = R"PY(
import csv, sys
dialect, source, target = sys.argv[1], sys.argv[2], sys.argv[3]
with open(source, newline='', encoding='utf-8') as f, open(target, 'w') as out:
    for row in csv.reader(f, dialect=dialect):
        out.write('R %d\n' % len(row))
        for field in row:
            out.write('F %s\n' % field.encode('utf-8').hex())
)PY";

std::string unhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

Rows python_rows(const fs::path& dir, const fs::path& csv, const char* dialect) {
    const fs::path script = dir / "read.py";
    const fs::path listing = dir / "rows.txt";
    std::ofstream(script) << kReader;
    const std::string command = std::string(ZUN_PYTHON) + " '" + script.string() + "' " + dialect + " '" +
                                csv.string() + "' '" + listing.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Rows rows;
    std::ifstream in(listing);
    std::string tag, value;
    while (in >> tag) {
        if (tag == "R") {
            in >> value;
            rows.emplace_back();
        } else {
            std::getline(in, value);
            rows.back().push_back(unhex(value.empty() ? value : value.substr(1)));
        }
    }
    return rows;
}

// A field as RFC 4180 writes it: quoted when it holds the delimiter, a quote
// or a line break, quotes doubled.
std::string written(const std::string& field, char delimiter) {
    if (field.find_first_of(std::string{delimiter, '"', '\n', '\r'}) == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string random_field(std::mt19937& random, char delimiter) {
    static const std::vector<std::string> words = {"alpha", "Привет", "мир", "東京", "北京市", "😀", "👩‍💻", "שלום",
                                                   "مرحبا", "naïve", "3.14159", "-42", "1e9", " ", "x"};
    switch (random() % 6) {
        case 0: return std::to_string(random() % 100000);
        case 1: return {};
        case 2: return words[random() % words.size()] + std::string(1, delimiter) + words[random() % words.size()];
        case 3: return "say \"" + words[random() % words.size()] + "\"\nnext line\r\nthird";
        default: {
            std::string field;
            for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i) field += words[random() % words.size()];
            return field;
        }
    }
}

struct File {
    std::string text;
    bool crlf = false;
};

File generated(std::mt19937& random, char delimiter, bool crlf, bool bom, int rows, int columns) {
    File file{bom ? "\xEF\xBB\xBF" : "", crlf};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) file.text += delimiter;
            std::string field = random_field(random, delimiter);
            // An empty last field of a one-column file would read as no row.
            if (field.empty() && columns == 1) field = "v";
            // After a byte-order mark Python reads a quote as part of an
            // unquoted field, which the highlighter does not (the
            // tokenizer's cases hold its reading).
            if (bom && r == 0 && c == 0) field = "id";
            file.text += written(field, delimiter);
        }
        file.text += crlf ? "\r\n" : "\n";
    }
    return file;
}

std::string unquoted(std::string raw) {
    if (raw.size() < 2 || raw.front() != '"') return raw;
    std::string value;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        value += raw[i];
        if (raw[i] == '"') ++i;  // the second of a doubled quote
    }
    return value;
}

void compare(const File& file, const Rows& rows, char delimiter) {
    const std::string& text = file.text;
    EditorTokenSpan* spans = nullptr;
    size_t count = 0;
    ASSERT_EQ(csv_codec::csv_tokenize(nullptr, text.data(), text.size(), 0, nullptr, nullptr, &spans, &count), EDITOR_OK);
    size_t next = 0;
    size_t row_start = 0;
    bool quoted = false;
    size_t row = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (quoted || text[i] != '\n') continue;
        ASSERT_LT(row, rows.size());
        const std::vector<std::string>& fields = rows[row];
        size_t column = 0;
        std::vector<bool> seen(fields.size(), false);
        for (; next < count && spans[next].start < i; ++next) {
            const EditorTokenSpan& span = spans[next];
            ASSERT_GE(span.start, row_start);
            if (span.syntax_class == csv_codec::kDelimiterClass) {
                EXPECT_EQ(text[span.start], delimiter);
                ++column;
                continue;
            }
            ASSERT_LT(column, fields.size()) << "row " << row;
            EXPECT_EQ(span.syntax_class, row == 0 ? csv_codec::kHeaderClass : csv_codec::kOddColumnClass);
            std::string raw = text.substr(span.start, span.length);
            if (file.crlf && span.start + span.length == i && !raw.empty() && raw.back() == '\r') raw.pop_back();
            EXPECT_EQ(unquoted(raw), fields[column]) << "row " << row << " column " << column;
            seen[column] = true;
        }
        EXPECT_EQ(column + 1, fields.size()) << "delimiter spans of row " << row;
        for (size_t c = 0; c < fields.size(); ++c)
            if (!fields[c].empty() && (row == 0 || c % 2 == 1)) {
                EXPECT_TRUE(seen[c]) << "row " << row << " column " << c;
            }
        row_start = i + 1;
        ++row;
    }
    EXPECT_EQ(row, rows.size());
    csv_codec::csv_syntax_free_spans(spans);
}

TEST(CsvTokenizerOracleTest, RowsAndFieldsAgreeWithPythonsReader) {
#ifndef ZUN_PYTHON
    GTEST_SKIP() << "no Python interpreter";
#else
    const fs::path dir = fs::temp_directory_path() / ("csv_oracle_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::mt19937 random(4180);
    struct Setting {
        const char* dialect;
        char delimiter;
        bool crlf;
        bool bom;
        int columns;
    };
    const std::vector<Setting> settings = {
        {"excel", ',', false, false, 4}, {"excel", ',', true, true, 5},     {"excel", ',', true, false, 1},
        {"excel-tab", '\t', false, true, 3}, {"excel-tab", '\t', true, false, 6}, {"excel", ',', false, true, 9},
    };
    for (const Setting& setting : settings) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(setting.dialect) + (setting.crlf ? " CR LF" : " LF") + " columns " +
                         std::to_string(setting.columns) + " round " + std::to_string(round));
            const File file = generated(random, setting.delimiter, setting.crlf, setting.bom, 200, setting.columns);
            const fs::path csv = dir / "generated.csv";
            std::ofstream(csv, std::ios::binary) << file.text;
            const Rows rows = python_rows(dir, csv, setting.dialect);
            ASSERT_EQ(rows.size(), 200u);
            compare(file, rows, setting.delimiter);
        }
    }
    fs::remove_all(dir);
#endif
}

}  // namespace
