#include "app/format_views/table/view/csv_table_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/format_views/table/model/csv_model.h"
#include "app/format_views/table/view/csv_cell_lines.h"
#include "app/format_views/table/view/csv_cell_text.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "editor/buffer/piece_table.h"
#include "pixel_probe.h"
#include "text_view_test_support.h"

namespace {

using zun_app::CsvModel;
using zun_app::CsvTableView;

// A table over its own text.
struct Table {
    explicit Table(std::string text, bool deferred = false)
        : text(std::move(text)),
          model(deferred ? std::make_unique<CsvModel>(this->text, "csv", CsvModel::Deferred{})
                         : std::make_unique<CsvModel>(this->text, "csv")) {}
    editor::PieceTable text;
    std::unique_ptr<CsvModel> model;
};

std::string numbered_rows(int count, int columns = 3) {
    std::string text = "h0,h1,h2\n";
    for (int r = 1; r <= count; ++r) {
        for (int c = 0; c < columns; ++c) text += (c > 0 ? "," : "") + std::to_string(r * 10 + c);
        text += "\n";
    }
    return text;
}

class CsvTableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(900, 400);
        view_.show();
        QApplication::processEvents();
    }

    // Makes exactly `rows` data rows fit under the header.
    void fit_rows(int rows) {
        const int want = view_.header_height() + rows * view_.row_height() + view_.row_height() / 2;
        view_.resize(view_.width(), view_.height() + want - view_.viewport()->height());
        QApplication::processEvents();
        ASSERT_EQ(view_.visible_row_count(), rows);
    }

    QImage viewport_image() { return zun_test::grab_image(*view_.viewport()); }
    const zun_app::ThemeTokens& tokens() const { return zun_app::ThemeManager::instance().tokens(); }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view_, &event);
    }
    void click(QPoint at) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(view_.viewport()->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_.viewport(), &event);
    }
    // The centre of a data cell on screen.
    QPoint cell_centre(int screen_row, int column) const {
        const int x = view_.gutter_width() + view_.column_x_offsets()[static_cast<size_t>(column)] -
                      view_.horizontalScrollBar()->value() + view_.column_widths()[static_cast<size_t>(column)] / 2;
        return {x, view_.header_height() + screen_row * view_.row_height() + view_.row_height() / 2};
    }

    CsvTableView view_;
};

TEST_F(CsvTableViewTest, AnEmptyDocumentPaintsOnlyTheBackground) {
    Table empty("");
    view_.setModel(empty.model.get());
    const QImage image = viewport_image();
    EXPECT_EQ(zun_test::count_near(image, image.rect(), tokens().bg, 0), image.width() * image.height());
    EXPECT_EQ(view_.verticalScrollBar()->minimum(), 1);
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 1);
}

TEST_F(CsvTableViewTest, AHeaderOnlyTableKeepsItsDataAreaEmptyAndSelectsRowZero) {
    Table header("a,b,c\n");
    view_.setModel(header.model.get());
    EXPECT_EQ(view_.active_row(), 0);
    EXPECT_EQ(view_.active_column(), 0);
    EXPECT_EQ(view_.verticalScrollBar()->minimum(), 1);
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 1);
    view_.set_active_cell(5, 1);
    EXPECT_EQ(view_.active_row(), 0) << "the header row is selectable only here";
    EXPECT_EQ(view_.active_column(), 1);

    const QImage image = viewport_image();
    const QRect data(view_.gutter_width(), view_.header_height(), image.width() - view_.gutter_width(),
                     image.height() - view_.header_height());
    EXPECT_EQ(zun_test::count_near(image, data, tokens().bg, 0), data.width() * data.height());
    const QRect band(view_.gutter_width(), 0, image.width() - view_.gutter_width(), view_.header_height() - 1);
    EXPECT_GT(zun_test::count_near(image, band, tokens().chrome2, 0), band.width() * band.height() / 2);
}

TEST_F(CsvTableViewTest, ColumnsAreThreeToSixtyCharactersWideAndLongTextIsClipped) {
    Table table("a,b,c\n1," + std::string(500, 'W') + ",z\n");
    view_.setModel(table.model.get());
    const int cw = view_.char_width();
    ASSERT_EQ(view_.column_widths().size(), 3u);
    EXPECT_EQ(view_.column_widths()[0], 3 * cw + 20);
    EXPECT_EQ(view_.column_widths()[1], 60 * cw + 20);
    EXPECT_EQ(view_.column_x_offsets(), (std::vector<int>{0, 3 * cw + 20, 63 * cw + 40, 66 * cw + 60}));

    // The 500 W stop at their column's edge: none of their colour in the next column.
    const QImage image = viewport_image();
    const QPoint next = cell_centre(0, 2);
    const QRect third(next.x() - view_.column_widths()[2] / 2 + 1, view_.header_height(), view_.column_widths()[2] - 2,
                      view_.row_height());
    const QColor w_color = tokens().rainbow[1];
    EXPECT_EQ(zun_test::count_near(image, third, w_color, 24), 0);
    const QRect second(third.left() - 40, third.top(), 30, third.height());
    EXPECT_GT(zun_test::count_near(image, second, w_color, 24), 0) << "the W reach the edge";
}

TEST_F(CsvTableViewTest, NumericColumnsAlignRightAndTheirHeaderLeft) {
    Table table("a_long_header_name,x\n1,a\n2,b\n");
    view_.setModel(table.model.get());
    ASSERT_TRUE(table.model->column_is_numeric(0));
    const QImage image = viewport_image();
    const int left = view_.gutter_width();
    const int half = view_.column_widths()[0] / 2;
    const QColor digit = tokens().rainbow[0];
    const QRect row_left(left, view_.header_height(), half, view_.row_height());
    const QRect row_right(left + half, view_.header_height(), half, view_.row_height());
    EXPECT_EQ(zun_test::count_near(image, row_left, digit, 24), 0);
    EXPECT_GT(zun_test::count_near(image, row_right, digit, 24), 0);
    const QRect header_left(left, 0, half, view_.header_height() - 1);
    EXPECT_GT(zun_test::count_near(image, header_left, tokens().textDim, 40), 0);
}

TEST_F(CsvTableViewTest, TheGutterHoldsTheDigitsOfTheRowCount) {
    struct Case {
        int data_rows;
        int digits;
    };
    for (const Case c : {Case{0, 1}, Case{8, 1}, Case{9, 2}, Case{99, 3}, Case{1000, 4}}) {
        Table table(numbered_rows(c.data_rows));
        view_.setModel(table.model.get());
        EXPECT_EQ(view_.gutter_width(), c.digits * view_.char_width() + 24) << c.data_rows;
        view_.setModel(nullptr);
    }
}

TEST_F(CsvTableViewTest, MovesAtTheEdgesStayPutAndStillReport) {
    Table table(numbered_rows(30));
    view_.setModel(table.model.get());
    fit_rows(20);
    struct Case {
        int row, col;
        int key;
        int to_row, to_col;
    };
    const Case cases[] = {
        {30, 0, Qt::Key_Down, 30, 0},     {1, 0, Qt::Key_Up, 1, 0},        {1, 0, Qt::Key_Left, 1, 0},
        {1, 2, Qt::Key_Right, 1, 2},      {5, 1, Qt::Key_Home, 5, 0},      {5, 1, Qt::Key_End, 5, 2},
        {3, 1, Qt::Key_PageUp, 1, 1},     {25, 1, Qt::Key_PageDown, 30, 1}, {4, 1, Qt::Key_Down, 5, 1},
    };
    QSignalSpy moved(&view_, &CsvTableView::activeCellChanged);
    for (const Case& c : cases) {
        view_.set_active_cell(c.row, c.col);
        moved.clear();
        press(c.key);
        EXPECT_EQ(view_.active_row(), c.to_row) << c.row << "," << c.col << " key " << c.key;
        EXPECT_EQ(view_.active_column(), c.to_col) << c.row << "," << c.col << " key " << c.key;
        ASSERT_EQ(moved.count(), 1) << c.row << "," << c.col << " key " << c.key;
        EXPECT_EQ(moved[0][0].toInt(), c.to_row);
        EXPECT_EQ(moved[0][1].toInt(), c.to_col);
    }
}

TEST_F(CsvTableViewTest, PageDownFromRowOneBringsRowTwentyOneToTheBottom) {
    Table table(numbered_rows(100));
    view_.setModel(table.model.get());
    fit_rows(20);
    ASSERT_EQ(view_.active_row(), 1);
    ASSERT_EQ(view_.first_visible_row(), 1);
    press(Qt::Key_PageDown);
    EXPECT_EQ(view_.active_row(), 21);
    EXPECT_EQ(view_.first_visible_row(), 2);
    EXPECT_EQ(view_.first_visible_row() + view_.visible_row_count() - 1, 21);
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 101 - 20);
}

TEST_F(CsvTableViewTest, CopyTakesTheCellWithItsLineBreaks) {
    Table table("h,note,third\n1,\"first\nsecond\",x\n2,\"crlf\r\nkept\"\n3\n");
    view_.setModel(table.model.get());
    struct Case {
        int row, col;
        QString copied;
    };
    const Case cases[] = {
        {1, 1, QStringLiteral("first\nsecond")},
        {2, 1, QStringLiteral("crlf\r\nkept")},
        {3, 2, QStringLiteral("untouched")},  // a row with fewer cells copies nothing
        {3, 0, QStringLiteral("3")},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        view_.set_active_cell(c.row, c.col);
        press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied) << c.row << "," << c.col;
    }
}

TEST_F(CsvTableViewTest, CopyTakesSixteenMebibytesOfAHugeCellAndSaysSo) {
    const std::string huge(17 << 20, 'x');
    Table table("a,b\nfirst," + huge + "\n");
    view_.setModel(table.model.get());
    QSignalSpy limits(&view_, &CsvTableView::limitReached);
    view_.set_active_cell(1, 1);
    view_.copy_active_cell();
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 16 << 20);
    ASSERT_EQ(limits.count(), 1);
    EXPECT_EQ(limits[0][0].value<zun_app::CsvLimit>(), zun_app::CsvLimit::CellCopy);
}

TEST_F(CsvTableViewTest, AClickSelectsADataCellOnly) {
    Table table(numbered_rows(5));
    view_.setModel(table.model.get());
    QSignalSpy moved(&view_, &CsvTableView::activeCellChanged);
    click(QPoint(cell_centre(0, 1).x(), view_.header_height() / 2));  // the header band
    click(QPoint(view_.gutter_width() / 2, cell_centre(2, 0).y()));  // the gutter
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(view_.active_row(), 1);

    click(cell_centre(2, 1));
    EXPECT_EQ(view_.active_row(), 3);
    EXPECT_EQ(view_.active_column(), 1);
    click(QPoint(cell_centre(0, 2).x(), view_.viewport()->height() - 2));  // below the last row
    EXPECT_EQ(view_.active_row(), 5);
    EXPECT_EQ(view_.active_column(), 2);
}

TEST_F(CsvTableViewTest, RowsArrivingFromTheIndexGrowTheRangeAndTheWidths) {
    Table table(numbered_rows(2) + "1," + std::string(30, 'q') + ",2\n" + numbered_rows(200).substr(9), true);
    view_.setModel(table.model.get());
    fit_rows(20);
    EXPECT_EQ(view_.active_row(), 0);
    EXPECT_TRUE(view_.column_widths().empty());

    const CsvModel whole(table.text, "csv");
    std::vector<uint64_t> starts;
    for (int r = 1; r < whole.row_count(); ++r) starts.push_back(whole.row_begin(r));
    table.model->add_row_starts(starts.data(), 2);
    view_.rows_added();
    EXPECT_EQ(view_.active_row(), 1) << "the first data row, now that there is one";
    EXPECT_EQ(view_.column_widths()[1], 3 * view_.char_width() + 20);
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 1);

    table.model->add_row_starts(starts.data() + 2, starts.size() - 2);
    table.model->finish_index();
    view_.rows_added();
    const int cw = view_.char_width();
    const auto q_pixels =
        static_cast<int>(std::ceil(QFontMetricsF(view_.font()).horizontalAdvance(QString(30, QLatin1Char('q')))));
    const int q_chars = (q_pixels + cw - 1) / cw;
    EXPECT_EQ(view_.column_widths()[1], q_chars * cw + 20) << "row 3 is in the sample";
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), whole.row_count() - 20);
    EXPECT_EQ(view_.gutter_width(), 3 * view_.char_width() + 24);
}

TEST_F(CsvTableViewTest, ColumnsWidenAsWiderCellsScrollIntoView) {
    std::string text = numbered_rows(300);
    text += "9," + std::string(40, 'k') + ",9\n";
    Table table(text);
    view_.setModel(table.model.get());
    fit_rows(20);
    const int before = view_.column_widths()[1];
    const int fitted =
        static_cast<int>(std::ceil(QFontMetricsF(view_.font()).horizontalAdvance(QString(40, QLatin1Char('k'))))) + 20;
    view_.set_active_cell(301, 1);
    EXPECT_EQ(view_.column_widths()[1], fitted);
    EXPECT_GT(view_.column_widths()[1], before);
    view_.set_active_cell(1, 1);
    EXPECT_EQ(view_.column_widths()[1], fitted) << "never narrower again";
}

TEST_F(CsvTableViewTest, ARowPastTheWindowIsToldOnce) {
    Table table("a,b\n" + std::string(2 << 20, 'x') + ",y\nshort,row\n");
    QSignalSpy limits(&view_, &CsvTableView::limitReached);
    view_.setModel(table.model.get());
    view_.viewport()->repaint();
    view_.viewport()->repaint();
    ASSERT_EQ(limits.count(), 1);
    EXPECT_EQ(limits[0][0].value<zun_app::CsvLimit>(), zun_app::CsvLimit::RowWindow);
    EXPECT_EQ(view_.column_widths()[0], 60 * view_.char_width() + 20);
}

// The counted widths of plain ASCII must be what shaping gives, in the
// table's font and in its header weight, or numbers would not line up.
TEST_F(CsvTableViewTest, CountedAndShapedWidthsAgree) {
    QFont header = view_.font();
    header.setWeight(QFont::DemiBold);
    for (const QFont& font : {view_.font(), header}) {
        zun_app::CsvCellLines lines(font);
        const QFontMetricsF metrics(font);
        for (const char* text : {"12345.678", "Hello, world", "a b", "~!@#$%^&*()_+{}", "Москва", "東京 и 🙂", "naïve"}) {
            const QString line = QString::fromUtf8(text);
            EXPECT_NEAR(lines.advance(line), metrics.horizontalAdvance(line), 1.0) << text;
        }
    }
}

TEST(CsvCellText, CellsShowOnOneLineAndNoLongerThanAColumnNeeds) {
    using zun_app::CellEnd;
    using zun_app::csv_cell_display_text;
    using editor::encoding::TextEncoding;
    const std::string tail = std::string(100000, 'x') + "END";
    const std::string cyrillic = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "ж";
        return s;
    }();
    const std::string emoji = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "🙂";
        return s;
    }();
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        CellEnd keep;
        int max;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"LF", "a\nb", TextEncoding::Utf8, CellEnd::Start, 256, QStringLiteral("a b")},
        {"CR LF", "a\r\nb", TextEncoding::Utf8, CellEnd::Start, 256, QStringLiteral("a  b")},
        {"start of a long cell", tail, TextEncoding::Utf8, CellEnd::Start, 256, QString(256, QLatin1Char('x'))},
        {"end of a long cell", tail, TextEncoding::Utf8, CellEnd::End, 256,
         QString(253, QLatin1Char('x')) + QStringLiteral("END")},
        {"Cyrillic cut between letters", cyrillic, TextEncoding::Utf8, CellEnd::Start, 100, QString(100, QChar(0x436))},
        {"Cyrillic from the end", cyrillic, TextEncoding::Utf8, CellEnd::End, 7, QString(7, QChar(0x436))},
        {"emoji not split", emoji, TextEncoding::Utf8, CellEnd::Start, 5, QString::fromUtf8("🙂🙂")},
        {"emoji from the end", emoji, TextEncoding::Utf8, CellEnd::End, 5, QString::fromUtf8("🙂🙂")},
        {"windows-1251 bytes", "\xCF\xF0\xE8\xE2\xE5\xF2\n", TextEncoding::Windows1251, CellEnd::Start, 256,
         QString::fromUtf8("Привет ")},
        {"right to left", "שלום\nעולם", TextEncoding::Utf8, CellEnd::Start, 256, QString::fromUtf8("שלום עולם")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csv_cell_display_text(c.bytes, c.encoding, c.keep, c.max), c.shown) << c.name;
    }
    EXPECT_EQ(zun_app::csv_cell_text("a\r\nb", TextEncoding::Utf8), QStringLiteral("a\r\nb"));
}

}  // namespace
