// The result list's view over the real model and row painter: texts that
// arrive for thousands of rows below the screen ask none of their heights,
// the rows on screen show them, rows scrolled in later read them afresh,
// and the rows the view counts as on screen cover every row that is.
#include "app/search_panel/results/search_result_view.h"

#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/search_panel/results/search_result_delegate.h"
#include "app/search_panel/results/search_result_model.h"

namespace {

using zun_app::LineRequest;
using zun_app::LoadedLine;
using zun_app::MatchSpan;
using zun_app::SearchResultDelegate;
using zun_app::SearchResultModel;
using zun_app::SearchResultView;
using zun_app::StoredFile;

constexpr quint64 kEpoch = 3;
constexpr int kWaitMs = 60'000;

// Counts the row heights asked and notes the rows painted with their text.
class CountingDelegate : public SearchResultDelegate {
public:
    using SearchResultDelegate::SearchResultDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++hints;
        return SearchResultDelegate::sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++paints;
        if (index.data(SearchResultModel::LoadedRole).toBool()) painted_loaded.insert(index.row());
        SearchResultDelegate::paint(painter, option, index);
    }
    mutable int hints = 0;
    mutable int paints = 0;
    mutable QSet<int> painted_loaded;
};

// A list of `files` files of `lines` matching lines each, shown in a view
// of 420 × 300 pixels; the test plays the line loader.
class ResultList {
public:
    ResultList(int files, int lines) {
        QObject::connect(&model, &SearchResultModel::windowRequested,
                         [this](quint64, quint64, const QList<LineRequest>& requests) { last_requests = requests; });
        model.reset(kEpoch);
        for (int f = 0; f < files; ++f) {
            QList<int> numbers, counts;
            QList<MatchSpan> spans;
            for (int i = 0; i < lines; ++i) {
                numbers << 3 * i;
                counts << 1;
                spans << MatchSpan{6, 4};
            }
            model.append_file(kEpoch, StoredFile{QString("/src/מודול-%1/файл.cpp").arg(f), "src", 10, 20, false},
                              numbers, counts, spans, {});
        }
        model.flush();
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setHeaderHidden(true);
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(false);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        view.resize(420, 300);
        view.show();
    }
    // The loader's answer to every line asked last: a line with Hebrew,
    // CJK and an emoji before its match.
    void answer_all() {
        QList<LoadedLine> loaded;
        for (const LineRequest& request : last_requests) {
            for (qsizetype i = 0; i < request.lines.size(); ++i) {
                loaded << LoadedLine{request.file, request.lines[i],
                                     QStringLiteral("שלום 日本 🙂 match %1").arg(request.lines[i]), {13}, {5}};
            }
        }
        model.apply_lines(kEpoch, loaded);
    }
    // The rows between the top of the viewport and its bottom.
    std::pair<int, int> visible_rows() const {
        const int first = view.indexAt(QPoint(5, 0)).row();
        QModelIndex bottom = view.indexAt(QPoint(5, view.viewport()->height() - 1));
        const int last = bottom.isValid() ? bottom.row() : model.rowCount() - 1;
        return {first, last};
    }
    bool painted_loaded(int first, int last) const {
        for (int row = first; row <= last; ++row) {
            if (model.data(model.index(row), SearchResultModel::KindRole).toInt() == 1 &&
                !delegate.painted_loaded.contains(row))
                return false;
        }
        return true;
    }

    SearchResultModel model;
    CountingDelegate delegate;
    SearchResultView view;
    QList<LineRequest> last_requests;
};

TEST(SearchResultView, TextsArrivingBelowTheScreenAskNoHeightsAndShowWhereTheyAre) {
    ResultList list(1, 12'000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list.view, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.delegate.paints > 0; }, kWaitMs));
    ASSERT_FALSE(list.last_requests.isEmpty());

    // One change over the window's 4,999 line rows, most of them far below.
    QSignalSpy changed(&list.model, &SearchResultModel::dataChanged);
    list.delegate.hints = 0;
    list.answer_all();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_GT(changed[0][1].value<QModelIndex>().row(), 4000);
    // A plain tree view asks every changed row's height twice (10,000 asks)
    // and adds up the heights above each one: the square of the rows.
    EXPECT_LT(list.delegate.hints, 200);
    const auto [first, last] = list.visible_rows();
    EXPECT_TRUE(QTest::qWaitFor([&, first = first, last = last] { return list.painted_loaded(first, last); }, kWaitMs));

    // Rows that were off screen show their text once they scroll in.
    list.view.scrollTo(list.model.index(3000, 0), QAbstractItemView::PositionAtTop);
    const auto [top, bottom] = list.visible_rows();
    EXPECT_EQ(top, 3000);
    EXPECT_TRUE(QTest::qWaitFor([&, top = top, bottom = bottom] { return list.painted_loaded(top, bottom); }, kWaitMs));

    // A change wholly above or below the screen reaches no row.
    list.delegate.hints = 0;
    emit list.model.dataChanged(list.model.index(1), list.model.index(2990));
    emit list.model.dataChanged(list.model.index(3100), list.model.index(4999));
    EXPECT_EQ(list.delegate.hints, 0);
}

// Headers of collapsed files (26 px) and line rows (22 px) mixed: at every
// scroll position each row on screen lies within what the view counts.
TEST(SearchResultView, RowsCountedOnScreenCoverEveryRowThatIs) {
    ResultList list(40, 300);
    for (int f = 5; f < 25; ++f) list.model.toggle_collapsed(list.model.row_of_file(f));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list.view, kWaitMs));
    QScrollBar* bar = list.view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int headers = list.model.row_of_file(5);
    for (const int value : {0, 1, headers - 3, headers, headers + 7, headers + 19, bar->maximum() - 1, bar->maximum()}) {
        bar->setValue(value);
        const auto [first, last] = list.view.rows_on_screen();
        EXPECT_EQ(first, value);
        for (int y = 0; y < list.view.viewport()->height(); y += 3) {
            const QModelIndex index = list.view.indexAt(QPoint(5, y));
            if (!index.isValid()) continue;
            EXPECT_GE(index.row(), first) << value << " y " << y;
            EXPECT_LE(index.row(), last) << value << " y " << y;
        }
    }
}

}  // namespace
