// The result model under Qt's model tester, its batching of matched files,
// the loaded window's arithmetic, the requests it sends the line loader and
// what it does with answers, early, late, repeated or for lines that left.
// The test plays the line loader.
#include "app/search_panel/results/search_result_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qt_printers.h"

namespace {

using zun_app::LineRequest;
using zun_app::LoadedLine;
using zun_app::MatchSpan;
using zun_app::SearchResultModel;
using zun_app::StoredFile;
using Model = SearchResultModel;

constexpr quint64 kEpoch = 7;
constexpr int kLongWaitMs = 60'000;

StoredFile stored(const QString& path, bool texts = false) { return StoredFile{path, "dir", 100, 200, texts}; }

// A file with `lines` lines numbered 0, 2, 4, ...; each with one match at
// byte 4 of length 3, the last one with two.
struct FileSpec {
    QString path;
    int lines = 1;
};

void append(Model& model, const FileSpec& spec, quint64 epoch = kEpoch) {
    QList<int> lines, counts;
    QList<MatchSpan> spans;
    for (int i = 0; i < spec.lines; ++i) {
        lines << 2 * i;
        const bool last = i + 1 == spec.lines;
        counts << (last ? 2 : 1);
        spans << MatchSpan{4, 3};
        if (last) spans << MatchSpan{10, 3};
    }
    model.append_file(epoch, stored(spec.path), lines, counts, spans, {});
}

// Every captured request of the model.
struct Requests {
    explicit Requests(Model& model) {
        QObject::connect(&model, &Model::windowRequested,
                         [this](quint64 epoch, quint64 generation, const QList<LineRequest>& requests) {
                             sent.push_back({epoch, generation, requests});
                         });
    }
    struct Sent {
        quint64 epoch;
        quint64 generation;
        QList<LineRequest> requests;
    };
    std::vector<Sent> sent;
    int lines() const {
        int n = 0;
        for (const LineRequest& r : sent.back().requests) n += int(r.lines.size());
        return n;
    }
};

// The loader's answer for requested lines: "  line <n>" with the match
// spans turned into UTF-16 units of that ASCII text.
QList<LoadedLine> answer(const LineRequest& request) {
    QList<LoadedLine> lines;
    for (qsizetype i = 0; i < request.lines.size(); ++i) {
        LoadedLine l{request.file, request.lines[i], QStringLiteral("  line %1 with text").arg(request.lines[i]), {},
                     {}};
        for (const MatchSpan& s : request.spans[i]) {
            l.starts << int(s.start);
            l.lengths << int(s.length);
        }
        lines << l;
    }
    return lines;
}

QVariant role(const Model& model, int row, int r) { return model.data(model.index(row), r); }

// A model with `files` files of `lines` lines each, flushed.
std::unique_ptr<Model> filled(int files, int lines, quint64 epoch = kEpoch) {
    auto model = std::make_unique<Model>();
    model->reset(epoch);
    for (int f = 0; f < files; ++f) append(*model, {QString("/r/f%1.txt").arg(f), lines}, epoch);
    model->flush();
    return model;
}

TEST(SearchResultModel, PassesTheModelTesterThroughAppendsCollapsesAndResets) {
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Requests requests(model);
    model.reset(kEpoch);
    append(model, {"/r/a.txt", 3});
    append(model, {"/r/b.cpp", 1});
    model.flush();
    model.apply_lines(kEpoch, answer(requests.sent.back().requests[0]));
    model.toggle_collapsed(0);
    append(model, {"/r/c", 4});
    model.toggle_collapsed(model.row_of_file(1));  // flushes c first
    model.set_all_collapsed(true);
    append(model, {"/r/d.h", 2});
    model.flush();
    model.set_all_collapsed(false);
    model.toggle_collapsed(0);
    model.toggle_collapsed(0);
    model.ensure_window_around(3);
    model.reset(kEpoch + 1);
    append(model, {"/r/e.txt", 2}, kEpoch + 1);
    model.flush();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(SearchResultModel, RowsShowTheirFileAndLine) {
    Model model;
    Requests requests(model);
    model.reset(kEpoch);
    model.append_file(kEpoch, StoredFile{"/r/проект/файл.tar.gz", "проект", 5, 6, false}, {0, 41}, {1, 1},
                      {{0, 3}, {2, 5}}, {});
    model.append_file(kEpoch, StoredFile{"/r/Makefile", "", 5, 6, false}, {9}, {1}, {{0, 1}}, {});
    model.flush();
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(role(model, 0, Model::KindRole), 0);
    EXPECT_EQ(role(model, 0, Qt::DisplayRole), "файл.tar.gz");
    EXPECT_EQ(role(model, 0, Model::NameRole), "файл.tar.gz");
    EXPECT_EQ(role(model, 0, Model::DirRole), "проект");
    EXPECT_EQ(role(model, 0, Model::SuffixRole), "gz");
    EXPECT_EQ(role(model, 3, Model::SuffixRole), "");
    EXPECT_EQ(role(model, 0, Model::PathRole), "/r/проект/файл.tar.gz");
    EXPECT_EQ(role(model, 0, Model::LineCountRole), 2);
    EXPECT_EQ(role(model, 0, Model::CollapsedRole), false);
    EXPECT_FALSE(role(model, 0, Model::Line0Role).isValid());
    EXPECT_FALSE(role(model, 0, Model::TextRole).isValid());

    EXPECT_EQ(role(model, 2, Model::KindRole), 1);
    EXPECT_EQ(role(model, 2, Model::PathRole), "/r/проект/файл.tar.gz");
    EXPECT_EQ(role(model, 2, Model::Line0Role), 41);
    EXPECT_EQ(role(model, 2, Qt::DisplayRole), "42: ");
    EXPECT_EQ(role(model, 2, Model::TextRole), "");
    EXPECT_EQ(role(model, 2, Model::LoadedRole), false);
    EXPECT_EQ(role(model, 2, Model::ColumnRole), 0);
    EXPECT_FALSE(role(model, 2, Model::NameRole).isValid());
    EXPECT_FALSE(role(model, 2, Qt::UserRole + 40).isValid());
    EXPECT_FALSE(model.data(model.index(5), Model::KindRole).isValid());

    ASSERT_EQ(requests.sent.size(), 1u);
    // The loader answers line 41 with tabs before its match.
    model.apply_lines(kEpoch, {LoadedLine{0, 41, "\t\t  x = 1;", {4, 8}, {1, 1}}, LoadedLine{1, 9, "plain", {}, {}}});
    EXPECT_EQ(role(model, 2, Qt::DisplayRole), "42: x = 1;");
    EXPECT_EQ(role(model, 2, Model::TextRole), "x = 1;");
    EXPECT_EQ(role(model, 2, Model::StartsRole).value<QList<int>>(), (QList<int>{0, 4}));
    EXPECT_EQ(role(model, 2, Model::LengthsRole).value<QList<int>>(), (QList<int>{1, 1}));
    EXPECT_EQ(role(model, 2, Model::ColumnRole), 4);
    EXPECT_EQ(role(model, 2, Model::LoadedRole), true);
    // Loaded without a match: its column is 0.
    EXPECT_EQ(role(model, 4, Model::LoadedRole), true);
    EXPECT_EQ(role(model, 4, Model::ColumnRole), 0);
}

// Shown lines lose the blanks before their first match, never more.
TEST(SearchResultModel, MakesShownLines) {
    struct Case {
        QString text;
        QList<int> starts;
        QString shown;
        QList<int> moved;
        int column;
    };
    const Case cases[] = {
        {"\t  foo(bar)", {3, 7}, "foo(bar)", {0, 4}, 3},
        {"\t  foo(bar)", {1}, "  foo(bar)", {0}, 1},
        {"\t  foo(bar)", {0}, "\t  foo(bar)", {0}, 0},
        {"    ", {}, "", {}, 4},                      // no match: everything blank goes, column = length
        {"  \u05e9\u05dc\u05d5\u05dd", {2}, "\u05e9\u05dc\u05d5\u05dd", {0}, 2},  // right-to-left text
        {"\u3000 日本", {2}, "\u3000 日本", {2}, 2},   // an ideographic space is not a blank
    };
    for (const Case& c : cases) {
        const Model::Line line = Model::make_line(c.text, c.starts, QList<int>(c.starts.size(), 1));
        EXPECT_EQ(line.text, c.shown) << c.text.toStdString();
        EXPECT_EQ(line.starts, c.moved) << c.text.toStdString();
        EXPECT_EQ(line.column, c.column) << c.text.toStdString();
    }
}

// Files that arrive within the delay go in as one insertion; the run's first
// rows go in on the next turn of the event loop, later ones after the delay.
TEST(SearchResultModel, QueuesMatchedFilesAndInsertsThemTogether) {
    Model model;
    model.reset(kEpoch);
    QSignalSpy inserted(&model, &Model::rowsInserted);
    append(model, {"/r/a.txt", 2});
    EXPECT_EQ(model.flush_delay(), 0);
    append(model, {"/r/b.txt", 3});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.pending_matches(), 7u);
    ASSERT_TRUE(inserted.wait(kLongWaitMs));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 6);
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.pending_matches(), 0u);

    append(model, {"/r/c.txt", 1});
    EXPECT_EQ(model.flush_delay(), Model::kFlushMs);
    append(model, {"/r/d.txt", 1});
    EXPECT_EQ(model.flush_delay(), Model::kFlushMs);  // not restarted
    ASSERT_TRUE(inserted.wait(kLongWaitMs));
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(model.rowCount(), 11);

    // Another epoch and a file without lines neither queue nor time.
    append(model, {"/r/old.txt", 4}, kEpoch - 1);
    model.append_file(kEpoch, stored("/r/none.txt"), {}, {}, {{0, 1}}, {});
    EXPECT_EQ(model.flush_delay(), -1);
    EXPECT_EQ(model.pending_matches(), 0u);
    model.flush();
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(inserted.size(), 2);
}

// A long queue goes in one slice of whole files a turn: the first slice at
// once, the others on the following turns, each insertion starting at a
// file's header and holding at most a slice of rows unless one file alone
// has more. What ends up in the list is what one insertion gives.
TEST(SearchResultModel, DrainsALongQueueInSlicesOfWholeFiles) {
    constexpr int kSlice = Model::kSliceRows;
    struct Shape {
        const char* name;
        std::vector<int> lines;  // per file
        bool collapsed;
        int first_rows;  // of the first insertion; 0: not checked
    };
    const auto repeat = [](int files, int lines) { return std::vector<int>(size_t(files), lines); };
    const auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Shape shapes[] = {
        {"many small files", repeat(3000, 5), false, kSlice - 2},  // 6 rows a file
        {"a file larger than any slice", join(join(repeat(100, 9), {2 * kSlice + 3000}), repeat(100, 9)),
         false, 1000},
        {"exactly a slice, then one more", join(repeat(8, kSlice / 8 - 1), {1}), false, kSlice},
        {"collapsed: one row a file", repeat(kSlice + 500, 3), true, kSlice},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Model sliced;
        Model whole;
        sliced.reset(kEpoch);
        whole.reset(kEpoch);
        sliced.set_all_collapsed(shape.collapsed);
        whole.set_all_collapsed(shape.collapsed);
        for (size_t f = 0; f < shape.lines.size(); ++f) {
            // Paths in Cyrillic and CJK, so that rows are told apart by name.
            const FileSpec spec{QString("/r/файл-%1-文件.txt").arg(f), shape.lines[f]};
            append(sliced, spec);
            append(whole, spec);
        }
        whole.flush();
        const quint64 queued = sliced.pending_matches();
        QSignalSpy inserted(&sliced, &Model::rowsInserted);
        sliced.flush_in_slices();
        ASSERT_EQ(inserted.size(), 1);  // the first slice now
        EXPECT_EQ(inserted[0][2].toInt() + 1, shape.first_rows);
        EXPECT_LT(sliced.pending_matches(), queued);
        EXPECT_EQ(sliced.flush_delay(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sliced.rowCount() == whole.rowCount(); }, kLongWaitMs));
        EXPECT_EQ(sliced.flush_delay(), -1);
        EXPECT_EQ(sliced.pending_matches(), 0u);
        EXPECT_GT(inserted.size(), 1);
        for (const QList<QVariant>& insertion : inserted) {
            const int first = insertion[1].toInt();
            const int last = insertion[2].toInt();
            EXPECT_EQ(role(sliced, first, Model::KindRole), 0) << first;
            const bool one_file = sliced.file_of_row(first) == sliced.file_of_row(last);
            EXPECT_TRUE(last - first + 1 <= kSlice || one_file) << first << ".." << last;
        }
        for (int row = 0; row < whole.rowCount(); ++row) {
            ASSERT_EQ(role(sliced, row, Model::PathRole), role(whole, row, Model::PathRole)) << row;
            ASSERT_EQ(role(sliced, row, Model::Line0Role), role(whole, row, Model::Line0Role)) << row;
        }
        EXPECT_EQ(sliced.store().match_count(), whole.store().match_count());
    }
}

// A new run stops a drain; flush() takes the rest of one in one insertion;
// files queued during a drain join it.
TEST(SearchResultModel, ADrainStopsAtAResetAndGivesWayToAFlush) {
    Model model;
    model.reset(kEpoch);
    for (int f = 0; f < 3000; ++f) append(model, {QString("/r/a%1").arg(f), 9});  // 30,000 rows
    model.flush_in_slices();
    ASSERT_LT(model.rowCount(), 30'000);
    append(model, {"/r/late.txt", 4});
    EXPECT_EQ(model.flush_delay(), 0);  // the drain's turn, not a new delay
    QSignalSpy inserted(&model, &Model::rowsInserted);
    model.flush();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 30'000 + 5 - 1);
    EXPECT_EQ(model.flush_delay(), -1);
    EXPECT_EQ(role(model, model.rowCount() - 1, Model::PathRole), "/r/late.txt");

    model.reset(kEpoch + 1);
    for (int f = 0; f < 3000; ++f) append(model, {QString("/r/b%1").arg(f), 9}, kEpoch + 1);
    model.flush_in_slices();
    model.reset(kEpoch + 2);
    EXPECT_EQ(model.flush_delay(), -1);  // nothing more will come in
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.pending_matches(), 0u);
}

TEST(SearchResultModel, FlushDelayGrowsWithTheRows) {
    const auto model = filled(100, 499);  // 50,000 rows
    append(*model, {"/r/next.txt", 1});
    EXPECT_EQ(model->flush_delay(), 200);
}

// A line gets at most the matches left; lines past the counts get none.
TEST(SearchResultModel, SharesOutTheSpansByTheCounts) {
    Model model;
    model.reset(kEpoch);
    model.append_file(kEpoch, stored("/r/a.txt"), {1, 2, 3, 4}, {2, 5, -1}, {{0, 1}, {2, 1}, {4, 1}, {6, 1}}, {});
    model.flush();
    const zun_app::SearchResultStore& store = model.store();
    ASSERT_EQ(store.line_count(0), 4);
    const auto spans = [&](int line) {
        const auto s = store.matches(0, line);
        return std::vector<MatchSpan>(s.begin(), s.end());
    };
    EXPECT_EQ(spans(0), (std::vector<MatchSpan>{{0, 1}, {2, 1}}));
    EXPECT_EQ(spans(1), (std::vector<MatchSpan>{{4, 1}, {6, 1}}));
    EXPECT_TRUE(spans(2).empty());
    EXPECT_TRUE(spans(3).empty());
}

// The window of 5,000 rows moves only when the focus row leaves its middle
// half, and then starts 2,500 rows before it.
TEST(SearchResultModel, MovesTheWindowOnlyOutsideItsMiddleHalf) {
    const auto model = filled(1, 20'000);
    Requests requests(*model);
    model->request_missing();  // the flush asked already: everything is in flight
    EXPECT_TRUE(requests.sent.empty());
    for (int row = 0; row < 3750; ++row) model->ensure_window_around(row);
    EXPECT_EQ(model->window_start(), 0);
    EXPECT_TRUE(requests.sent.empty());
    model->ensure_window_around(3750);
    EXPECT_EQ(model->window_start(), 1250);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.lines(), 5000);  // rows 1250 to 6249, all lines of the one file
    EXPECT_EQ(requests.sent[0].requests[0].lines.front(), 2 * 1249);
    for (int row = 2500; row < 5000; ++row) model->ensure_window_around(row);
    EXPECT_EQ(model->window_start(), 1250);
    EXPECT_EQ(requests.sent.size(), 1u);
    model->ensure_window_around(100);
    EXPECT_EQ(model->window_start(), 0);
    model->ensure_window_around(19'999);
    EXPECT_EQ(model->window_start(), 17'499);
    EXPECT_EQ(model->window_end(), 20'001);
}

// Requests go out one per file, nearest the focus row first, and carry every
// missing line of the file in the window with its stored spans.
TEST(SearchResultModel, AsksForMissingLinesNearestFirst) {
    Model model;
    Requests requests(model);
    model.reset(kEpoch);
    for (int f = 0; f < 4; ++f) append(model, {QString("/r/f%1.txt").arg(f), 3});
    model.flush();
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].epoch, kEpoch);
    QList<int> files;
    for (const LineRequest& r : requests.sent[0].requests) files << r.file;
    EXPECT_EQ(files, (QList<int>{0, 1, 2, 3}));  // focus row 0
    const LineRequest& first = requests.sent[0].requests[0];
    EXPECT_EQ(first.path, "/r/f0.txt");
    EXPECT_EQ(first.size, 100);
    EXPECT_EQ(first.modified_ms, 200);
    EXPECT_EQ(first.lines, (QList<int>{0, 2, 4}));
    EXPECT_EQ(first.spans[2], (QList<MatchSpan>{{4, 3}, {10, 3}}));

    // Collapsing drops a file's lines from the in-flight set; expanding asks
    // for them again, nearest the focus (row 9, in file 2) first.
    model.toggle_collapsed(model.row_of_file(2));
    EXPECT_EQ(requests.sent.size(), 1u);  // nothing new to ask
    model.ensure_window_around(9);
    model.toggle_collapsed(model.row_of_file(2));
    ASSERT_EQ(requests.sent.size(), 2u);
    ASSERT_EQ(requests.sent[1].requests.size(), 4u);
    EXPECT_EQ(requests.sent[1].requests[0].file, 2);
    EXPECT_GT(requests.sent[1].generation, requests.sent[0].generation);
}

// Answers of another epoch, for lines no longer asked for, or a second time
// change nothing; the others are cached and announced per file.
TEST(SearchResultModel, TakesOnlyAnswersItStillWaitsFor) {
    const auto model = filled(3, 2);
    Requests requests(*model);
    QSignalSpy changed(model.get(), &Model::dataChanged);
    LineRequest f0;
    f0.file = 0;
    f0.lines = {0, 2};
    f0.spans = {{{4, 3}}, {{4, 3}, {10, 3}}};
    LineRequest f2 = f0;
    f2.file = 2;

    model->apply_lines(kEpoch + 1, answer(f0));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(role(*model, 1, Model::LoadedRole), false);

    model->apply_lines(kEpoch, answer(f0) + answer(f2) + QList<LoadedLine>{{9, 0, "no such file", {}, {}},
                                                                          {0, 5, "no such line", {}, {}}});
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 7);
    EXPECT_EQ(changed[1][1].value<QModelIndex>().row(), 8);
    EXPECT_EQ(role(*model, 2, Model::TextRole), "line 2 with text");
    EXPECT_EQ(role(*model, 2, Model::StartsRole).value<QList<int>>(), (QList<int>{2, 8}));

    // The same answer again is not taken.
    model->apply_lines(kEpoch, answer(f0));
    EXPECT_EQ(changed.size(), 2);
    // File 1 is collapsed while its lines load: the late answer is dropped.
    model->toggle_collapsed(model->row_of_file(1));
    LineRequest f1 = f0;
    f1.file = 1;
    model->apply_lines(kEpoch, answer(f1));
    model->toggle_collapsed(model->row_of_file(1));
    EXPECT_EQ(role(*model, 4, Model::LoadedRole), false);
    EXPECT_EQ(requests.sent.size(), 1u);  // asked again on expanding
    EXPECT_EQ(requests.sent[0].requests[0].file, 1);
}

// A line that left the window before its answer came is forgotten, and asked
// for again when the window comes back.
TEST(SearchResultModel, DropsAnswersForLinesThatLeftTheWindow) {
    const auto model = filled(1, 20'000);
    Requests requests(*model);
    LineRequest early;
    early.file = 0;
    early.lines = {0, 2, 4};
    early.spans = {{{4, 3}}, {{4, 3}}, {{4, 3}}};
    model->ensure_window_around(10'000);
    ASSERT_EQ(requests.sent.size(), 1u);
    model->apply_lines(kEpoch, answer(early));
    model->ensure_window_around(0);
    EXPECT_EQ(role(*model, 1, Model::LoadedRole), false);
    ASSERT_EQ(requests.sent.size(), 2u);
    EXPECT_EQ(requests.sent[1].requests[0].lines.front(), 0);
}

// Collapsing everything near the end keeps the window inside the rows.
TEST(SearchResultModel, CollapsingEverythingClampsTheWindow) {
    const auto model = filled(100, 99);  // 10,000 rows
    model->ensure_window_around(9'999);
    EXPECT_EQ(model->window_start(), 7'499);
    Requests requests(*model);
    model->set_all_collapsed(true);
    EXPECT_EQ(model->rowCount(), 100);
    EXPECT_EQ(model->window_start(), 99);
    EXPECT_TRUE(model->all_collapsed());
    EXPECT_TRUE(requests.sent.empty());  // no line rows left in the window
    append(*model, {"/r/late.txt", 5});
    model->flush();
    EXPECT_EQ(model->rowCount(), 101);  // new files start collapsed
    model->set_all_collapsed(false);
    EXPECT_EQ(model->rowCount(), 10'006);
    EXPECT_EQ(model->window_start(), 99);
    ASSERT_EQ(requests.sent.size(), 1u);
}

// A file whose texts came with it is never asked for: its rows are built
// from the store, byte spans turned into UTF-16 units of its text.
TEST(SearchResultModel, ShowsStoredTextsWithoutAsking) {
    Model model;
    Requests requests(model);
    model.reset(kEpoch);
    // "  🙂 שלום 日本 end": the spans cover 🙂, שלום, 日本 and one past the end.
    const QString text = QStringLiteral("  🙂 שלום 日本 end");
    const QByteArray bytes = text.toUtf8();
    const auto at = [&](const char* piece) { return uint32_t(bytes.indexOf(piece)); };
    const QList<MatchSpan> spans{{at("🙂"), 4}, {at("שלום"), 8}, {at("日本"), 6}, {uint32_t(bytes.size()), 3}};
    model.append_file(kEpoch, stored("/r/book.epub", true), {12}, {4}, spans, {text});
    model.flush();
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(role(model, 1, Model::LoadedRole), true);
    EXPECT_EQ(role(model, 1, Model::TextRole), QStringLiteral("🙂 שלום 日本 end"));
    EXPECT_EQ(role(model, 1, Model::StartsRole).value<QList<int>>(), (QList<int>{0, 3, 8}));
    EXPECT_EQ(role(model, 1, Model::LengthsRole).value<QList<int>>(), (QList<int>{2, 4, 2}));
    EXPECT_EQ(role(model, 1, Model::ColumnRole), 2);
    EXPECT_EQ(role(model, 1, Qt::DisplayRole), QStringLiteral("13: 🙂 שלום 日本 end"));
}

TEST(SearchResultModel, FindsRowsFilesAndLines) {
    const auto model = filled(3, 4);  // rows 0..14: headers at 0, 5, 10
    EXPECT_EQ(model->file_of_row(0), 0);
    EXPECT_EQ(model->file_of_row(9), 1);
    EXPECT_EQ(model->file_of_row(15), -1);
    EXPECT_EQ(model->file_of_row(-1), -1);
    EXPECT_EQ(model->row_of_file(2), 10);
    EXPECT_EQ(model->row_of_file(3), -1);
    EXPECT_EQ(model->matches_before_row(5), 5u);
    EXPECT_EQ(model->matches_before_row(99), 15u);
    EXPECT_EQ(model->line_index(1, 4), 2);
    EXPECT_EQ(model->line_index(1, 5), -1);
    EXPECT_EQ(model->line_index(3, 0), -1);
}

}  // namespace
