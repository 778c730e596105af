// The line loader against real files: the whole-read limit, line breaks,
// files changed after the search, span conversion, stale requests, files
// that cannot be read, long lines shown as windows and the line starts it
// keeps for big files.
#include "app/search_panel/results/search_line_loader.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/search_panel/results/search_result_model.h"
#include "editor/workspace/search/text_parts.h"

namespace {

using zun_app::LineRequest;
using zun_app::LoadedLine;
using zun_app::MatchSpan;
using zun_app::SearchLineLoader;

constexpr quint64 kEpoch = 3;

void write_file(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

struct Stamp {
    int64_t size = 0;
    int64_t ms = 0;
};
Stamp stamp(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.toUtf8().constData(), &st), 0);
    return {int64_t(st.st_size), (int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec) / 1'000'000};
}
void set_mtime(const QString& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
}

// The UTF-16 length of UTF-8 bytes, by Qt's decoder.
int units(const std::string& utf8) { return int(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).size()); }

LineRequest request_for(const QString& path, QList<int> lines, QList<QList<MatchSpan>> spans, int file = 0) {
    const Stamp s = stamp(path);
    return LineRequest{file, path, s.size, s.ms, std::move(lines), std::move(spans)};
}

QList<LoadedLine> load(SearchLineLoader& loader, const QList<LineRequest>& requests, quint64 generation = 1) {
    QSignalSpy spy(&loader, &SearchLineLoader::linesLoaded);
    loader.load(kEpoch, generation, requests);
    QList<LoadedLine> all;
    for (const auto& args : spy) {
        EXPECT_EQ(args.at(0).toULongLong(), kEpoch);
        all += args.at(1).value<QList<LoadedLine>>();
    }
    return all;
}

class LineLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        loader.set_query(kEpoch, "needle", false, false, false);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    SearchLineLoader loader;
};

// Padded to an exact size, with the match on the last line.
std::string sized_file(uint64_t size, const std::string& last) {
    std::string body;
    const std::string line = "filler line, кириллица and 中文\n";
    while (body.size() + line.size() + last.size() < size) body += line;
    body += std::string(size - body.size() - last.size(), 'x');
    body += last;
    return body;
}

TEST_F(LineLoaderTest, ReadsUpToTheWholeReadLimitWholeAndLargerFilesByLine) {
    const std::string last = "\nשלום 😀 needle end";
    const std::string prefix = "שלום 😀 ";
    struct Case {
        uint64_t size;
        bool too_large;
    };
    for (const Case c : {Case{4'194'304, false}, Case{4'194'305, true}}) {
        SCOPED_TRACE(c.size);
        const QString file = path(QString::number(c.size));
        const std::string bytes = sized_file(c.size, last);
        ASSERT_EQ(bytes.size(), c.size);
        write_file(file, bytes);
        const int line0 = int(std::count(bytes.begin(), bytes.end(), '\n'));
        const auto lines = load(loader, {request_for(file, {line0, line0 + 5}, {{MatchSpan{uint32_t(prefix.size()), 6}}, {}})});
        EXPECT_EQ(loader.cache_too_large(), c.too_large);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].text, QString::fromUtf8("שלום 😀 needle end"));
        EXPECT_EQ(lines[0].starts, QList<int>{units(prefix)});
        EXPECT_EQ(lines[0].lengths, QList<int>{6});
        EXPECT_TRUE(lines[1].text.isEmpty());  // past the end
        EXPECT_TRUE(lines[1].starts.isEmpty());
    }
}

TEST_F(LineLoaderTest, LineBreaksLeaveNoCarriageReturn) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string body = "первая needle\r\nsecond\rthird 中文 needle\r\n\rlast needle";
    const std::string big_pad(4'300'000, 'p');
    for (const Case& c : {Case{"small", body}, Case{"large", body + "\n" + big_pad}}) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        write_file(file, c.bytes);
        const auto lines = load(loader, {request_for(file, {0, 1, 2, 3, 4}, {})});
        ASSERT_EQ(lines.size(), 5);
        const QStringList want = {QString::fromUtf8("первая needle"), "second", QString::fromUtf8("third 中文 needle"), "",
                                  "last needle"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(lines[i].text, want[i]) << i;
            EXPECT_FALSE(lines[i].text.contains(QLatin1Char('\r')));
        }
    }
}

TEST_F(LineLoaderTest, FileTouchedAfterTheSearchIsMatchedAgain) {
    // Same size, new time: the stored spans no longer count.
    const QString file = path("touched.txt");
    write_file(file, "alpha needle\nbeta needle gamma\n");
    LineRequest request = request_for(file, {0, 1}, {{MatchSpan{6, 6}}, {MatchSpan{5, 6}}});
    EXPECT_EQ(load(loader, {request})[0].starts, QList<int>{6});  // unchanged: stored spans

    write_file(file, "alpha nexdle\nbeta gamma needle\n");
    set_mtime(file, 1'000'000'000);
    ASSERT_EQ(stamp(file).size, request.size);
    const auto lines = load(loader, {request});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].starts.isEmpty());  // the match vanished
    EXPECT_EQ(lines[1].starts, QList<int>{11});
    EXPECT_EQ(lines[1].lengths, QList<int>{6});

    // An untouched file keeps its stored spans, even where they are wrong now.
    request = request_for(file, {1}, {{MatchSpan{0, 4}}});
    EXPECT_EQ(load(loader, {request})[0].starts, QList<int>{0});
}

TEST_F(LineLoaderTest, SpansBecomeUtf16Columns) {
    // Oracle: Qt's UTF-16 length of the bytes before each span.
    const std::string text = "ab中文😀 שלום needle x needle";
    const auto at = [&](const std::string& s, size_t from = 0) { return uint64_t(text.find(s, from)); };
    const uint64_t n1 = at("needle");
    const uint64_t n2 = at("needle", n1 + 1);
    struct Case {
        const char* name;
        std::vector<SearchLineLoader::ByteSpan> spans;
        QList<int> starts;
        QList<int> lengths;
    };
    const int u1 = units(text.substr(0, n1));
    const int u2 = units(text.substr(0, n2));
    const Case cases[] = {
        {"in order", {{n1, 6}, {n2, 6}}, {u1, u2}, {6, 6}},
        {"out of order", {{n2, 6}, {n1, 6}}, {u2, u1}, {6, 6}},
        {"emoji itself", {{at("😀"), 4}}, {units("ab中文")}, {2}},
        {"past the end", {{text.size() + 3, 2}, {n1, 6}}, {u1}, {6}},
        {"zero length", {{n1, 0}}, {}, {}},
        {"reaching past the end", {{n2, 100}}, {u2}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedLine line;
        SearchLineLoader::to_qchars(text, c.spans, line);
        EXPECT_EQ(line.starts, c.starts);
        EXPECT_EQ(line.lengths, c.lengths);
    }
    const auto hits = SearchLineLoader::match_line(QString::fromUtf8(text.c_str()), "NEEDLE", false, false, false);
    EXPECT_EQ(hits, (SearchLineLoader::Hits{{u1, 6}, {u2, 6}}));
    EXPECT_TRUE(SearchLineLoader::match_line("Needle", "needle", true, false, false).isEmpty());
    EXPECT_EQ(SearchLineLoader::match_line(QString::fromUtf8("中 ne+dle"), "ne\\+dle", false, false, true),
              (SearchLineLoader::Hits{{2, 6}}));
}

TEST_F(LineLoaderTest, StaleEpochOrGenerationEmitsNothing) {
    const QString file = path("a.txt");
    write_file(file, "needle\n");
    const LineRequest request = request_for(file, {0}, {{MatchSpan{0, 6}}});
    struct Case {
        const char* name;
        quint64 epoch;
        quint64 generation;
        quint64 superseded;
        qsizetype emitted;
    };
    for (const Case c : {Case{"current", kEpoch, 5, 5, 2}, Case{"older epoch", kEpoch - 1, 5, 0, 0},
                         Case{"older generation", kEpoch, 4, 5, 0}}) {
        SCOPED_TRACE(c.name);
        loader.supersede(c.superseded);
        QSignalSpy spy(&loader, &SearchLineLoader::linesLoaded);
        loader.load(c.epoch, c.generation, {request, request});
        EXPECT_EQ(spy.size(), c.emitted);
    }
    // A query moved on by cancel stops a load of the old run as well.
    loader.set_query(kEpoch + 1, "", false, false, false);
    QSignalSpy spy(&loader, &SearchLineLoader::linesLoaded);
    loader.load(kEpoch, 9, {request});
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(LineLoaderTest, UnreadableFilesGiveEmptyLines) {
    const QString fifo = path("fifo");
    const QString binary = path("binary.bin");
    const QString odd_utf16 = path("odd16.txt");
    static const char kBinary[] = "needle\0\0\0\x01\x02 binary";
    static const char kOddUtf16[] = "\xFF\xFEn\0e\0e";
    write_file(binary, std::string(kBinary, sizeof kBinary - 1));
    write_file(odd_utf16, std::string(kOddUtf16, sizeof kOddUtf16 - 1));
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {{"missing", path("gone.txt")},
                          {"fifo", fifo},
                          {"binary", binary},
                          {"undecodable", odd_utf16},
                          {"folder", dir.path()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(fifo, "needle\n");  // searched as a file
        const LineRequest request = request_for(c.path == fifo ? fifo : binary, {0}, {{MatchSpan{0, 6}}});
        LineRequest r = request;
        r.path = c.path;
        if (c.path == fifo) {
            QFile::remove(fifo);
            ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);  // put in its place after the search
        }
        const auto lines = load(loader, {r});
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].text.isEmpty());
        EXPECT_TRUE(lines[0].starts.isEmpty());
        QFile::remove(fifo);
    }
}

TEST_F(LineLoaderTest, LongLinesComeAsAWindowAroundTheirFirstMatch) {
    // A 200k-character line in a small file and a 6 MiB one (past the
    // engine's 1 MiB line cut) in a large file, each with its match deep
    // inside after non-ASCII text.
    struct Case {
        const char* name;
        uint64_t before;
        uint64_t after;
    };
    for (const Case c : {Case{"small file", 150'000, 50'000}, Case{"large file", 6'000'000, 300'000}}) {
        SCOPED_TRACE(c.name);
        std::string line;
        while (line.size() < c.before) line += "мир 中 ";
        const uint64_t column = line.size();
        line += "needle";
        line += std::string(c.after, 'z');
        line += " needle tail";
        const QString file = path(c.name);
        write_file(file, "first\n" + line + "\nafter needle\n");
        const uint64_t second = line.rfind("needle");
        const auto lines =
            load(loader, {request_for(file, {1, 2}, {{MatchSpan{uint32_t(column), 6}, MatchSpan{uint32_t(second), 6}},
                                                     {MatchSpan{6, 6}}})});
        ASSERT_EQ(lines.size(), 2);
        const LoadedLine& l = lines[0];
        EXPECT_LE(l.text.toUtf8().size(), 2 * 1024 + 16);
        ASSERT_EQ(l.starts.size(), 1);  // the far match lies outside the window
        EXPECT_EQ(l.text.mid(l.starts[0], 6), "needle");
        EXPECT_EQ(l.column_base + l.starts[0], units(line.substr(0, column)));  // the true column
        EXPECT_EQ(lines[1].text, "after needle");
        EXPECT_EQ(lines[1].column_base, 0);
    }
    // Changed since the search: searched again, and still a window.
    const QString file = path("small file");
    const LineRequest before = request_for(file, {1}, {});
    set_mtime(file, 1'000'000'000);
    const auto lines = load(loader, {before});
    ASSERT_EQ(lines.size(), 1);
    ASSERT_FALSE(lines[0].starts.isEmpty());
    EXPECT_LE(lines[0].text.toUtf8().size(), 2 * 1024 + 16);
    EXPECT_EQ(lines[0].text.mid(lines[0].starts[0], 6), "needle");
}

TEST_F(LineLoaderTest, TheModelShowsAWindowedLineWithItsTrueColumn) {
    // Model and loader together, as the panel joins them.
    std::string line;
    while (line.size() < 120'000) line += "عربى 😀 ";
    const uint64_t column = line.size();
    line += "needle" + std::string(10'000, 'q');
    const QString file = path("joined.txt");
    write_file(file, "x\n" + line + "\n");
    const LineRequest shape = request_for(file, {}, {});
    zun_app::SearchResultModel model;
    model.reset(kEpoch);
    QObject::connect(&model, &zun_app::SearchResultModel::windowRequested,
                     [&](quint64 epoch, quint64 generation, const QList<LineRequest>& requests) {
                         loader.load(epoch, generation, requests);
                     });
    QObject::connect(&loader, &SearchLineLoader::linesLoaded, &model, &zun_app::SearchResultModel::apply_lines);
    model.append_file(kEpoch, zun_app::StoredFile{file, "dir", shape.size, shape.modified_ms, false}, {1}, {1},
                      {MatchSpan{uint32_t(column), 6}}, {});
    model.flush();
    model.ensure_window_around(0);
    model.request_missing();
    const QModelIndex row = model.index(1);
    ASSERT_TRUE(row.data(zun_app::SearchResultModel::LoadedRole).toBool());
    EXPECT_EQ(row.data(zun_app::SearchResultModel::ColumnRole).toInt(), units(line.substr(0, column)));
    const QString text = row.data(zun_app::SearchResultModel::TextRole).toString();
    const QList<int> starts = row.data(zun_app::SearchResultModel::StartsRole).value<QList<int>>();
    EXPECT_LE(text.size(), 2100);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(text.mid(starts[0], 6), "needle");
}

TEST_F(LineLoaderTest, BigFileLineStartsAreKeptAndGiveTheSameLines) {
    const QString file = path("big.log");
    std::string bytes;
    for (int i = 0; i < 300'000; ++i) {
        bytes += "строка " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
    }
    write_file(file, bytes);
    const QList<int> wanted = {299'999, 131'072, 65'535, 65'536, 7, 200'001};
    const auto first = load(loader, {request_for(file, wanted, {})});
    EXPECT_GE(loader.large_files().checkpoints(file.toStdString()), 4u);
    const auto again = load(loader, {request_for(file, {200'001, 65'536}, {})});
    std::vector<uint32_t> sorted = {7, 65'535, 65'536, 131'072, 200'001, 299'999};
    const auto engine = editor::read_text_lines(file.toStdString(), 4u << 20, sorted);
    ASSERT_TRUE(engine.has_value());
    const auto engine_text = [&](int n) {
        const auto it = std::find(sorted.begin(), sorted.end(), uint32_t(n));
        return QString::fromStdString((*engine)[size_t(it - sorted.begin())]->text);
    };
    ASSERT_EQ(first.size(), wanted.size());
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(first[i].text, engine_text(wanted[i])) << wanted[i];
        EXPECT_EQ(first[i].text, QString::fromUtf8("строка ") + QString::number(wanted[i]));
    }
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].text, engine_text(200'001));
    EXPECT_EQ(again[1].text, engine_text(65'536));
}

}  // namespace
