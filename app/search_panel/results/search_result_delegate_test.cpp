// The result row painter: its geometry answers as tables, and offscreen
// renders of file rows and line rows in a dark and a light theme, checked
// pixel by pixel.
#include "app/search_panel/results/search_result_delegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTransform>

#include <gtest/gtest.h>

#include "app/search_panel/results/search_result_model.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace {

using zun_app::SearchResultDelegate;
using zun_app::ThemeManager;
using zun_app::ThemeMode;
using Model = zun_app::SearchResultModel;

TEST(SearchResultDelegate, GeometryAnswers) {
    EXPECT_EQ(SearchResultDelegate::count_badge(0), "");
    EXPECT_EQ(SearchResultDelegate::count_badge(1), "");
    EXPECT_EQ(SearchResultDelegate::count_badge(2), QString::fromUtf8("×2"));
    EXPECT_EQ(SearchResultDelegate::count_badge(125), QString::fromUtf8("×125"));

    const QRect row(40, 100, 300, 26);
    struct Hit {
        int dx;
        bool hits;
    };
    for (const Hit h : {Hit{5, false}, Hit{6, true}, Hit{26, true}, Hit{27, false}}) {
        EXPECT_EQ(SearchResultDelegate::hits_chevron(row, QPoint(row.left() + h.dx, 110)), h.hits) << h.dx;
    }
    EXPECT_FALSE(SearchResultDelegate::hits_chevron(row, QPoint(row.left() + 10, 99)));  // above the row

    struct Bar {
        int row;
        int width;
    };
    for (const Bar b : {Bar{0, 450}, Bar{1, 820}, Bar{2, 790}, Bar{40, 450}}) {
        EXPECT_EQ(SearchResultDelegate::placeholder_width(b.row, 1000), b.width) << b.row;
    }
    EXPECT_EQ(SearchResultDelegate::placeholder_width(3, -20), 0);

    QImage image(200, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_EQ(SearchResultDelegate::draw_badge(painter, QFont(), "", 150, 15, Qt::red, Qt::white), 150 - 8 - 10);
    const int wide = SearchResultDelegate::draw_badge(painter, QFont(), "12345", 150, 15, Qt::red, Qt::white);
    EXPECT_LT(wide, 150 - 18);
    EXPECT_EQ(SearchResultDelegate::line_font().pixelSize(), 12);

    // Heights ignore the font.
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), 0, Model::KindRole);
    model.setData(model.index(1, 0), 1, Model::KindRole);
    SearchResultDelegate delegate;
    for (const int pixels : {8, 40}) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 321, 5);
        option.font.setPixelSize(pixels);
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(321, 26));
        EXPECT_EQ(delegate.sizeHint(option, model.index(1, 0)), QSize(321, 22));
    }
}

class DelegateRender : public ::testing::TestWithParam<ThemeMode> {
protected:
    void SetUp() override { ThemeManager::instance().setMode(GetParam()); }
    void TearDown() override { ThemeManager::instance().setMode(ThemeMode::Dark); }
    const zun_app::ThemeTokens& tokens() const { return ThemeManager::instance().tokens(); }

    // One row painted over the theme's background, as the list would.
    QImage render(const QMap<int, QVariant>& roles, int width, bool selected = false, int row = 0) {
        QStandardItemModel model(row + 1, 1);
        for (auto it = roles.begin(); it != roles.end(); ++it) model.setData(model.index(row, 0), it.value(), it.key());
        SearchResultDelegate delegate;
        QStyleOptionViewItem option;
        option.font.setPixelSize(13);
        const bool file_row = roles.value(Model::KindRole).toInt() == 0;
        option.rect = QRect(0, 0, width, file_row ? 26 : 22);
        if (selected) option.state |= QStyle::State_Selected;
        QImage image(width, option.rect.height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(tokens().bg);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(row, 0));
        return image;
    }
    // Pixels in columns [x0, x1) whose colour differs from the background.
    int inked(const QImage& image, int x0, int x1) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = std::max(0, x0); x < std::min(x1, image.width()); ++x)
                if (image.pixelColor(x, y) != tokens().bg) ++n;
        return n;
    }
    // The colour painted over the background, as the row shows it.
    QColor over_bg(const QColor& color) const {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(tokens().bg);
        QPainter painter(&one);
        painter.fillRect(0, 0, 1, 1, color);
        painter.end();
        return one.pixelColor(0, 0);
    }
    int exactly(const QImage& image, const QColor& painted) const {
        const QColor color = over_bg(painted);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == color.rgb()) ++n;
        return n;
    }
    QMap<int, QVariant> line_row(const QString& text, QList<int> starts, QList<int> lengths) const {
        return {{Model::KindRole, 1},
                {Model::Line0Role, 41},
                {Model::LoadedRole, true},
                {Model::TextRole, text},
                {Model::StartsRole, QVariant::fromValue(starts)},
                {Model::LengthsRole, QVariant::fromValue(lengths)}};
    }
};

TEST_P(DelegateRender, LineRowsFillTheirMatchesAndClipBeforeTheBadge) {
    const QString text = QString::fromUtf8("مرحبا 中文 needle 😀 and a long tail ").repeated(40);  // far past the row
    // One valid match: filled; broken ranges: nothing filled, text still drawn.
    const QImage one = render(line_row(text, {9}, {6}), 500);
    EXPECT_GT(exactly(one, tokens().match), 20);
    const QImage broken = render(line_row(text, {-1, 9, int(text.size()) - 2}, {3, 0, 5}), 500);
    EXPECT_EQ(exactly(broken, tokens().match), 0);
    EXPECT_GT(inked(broken, 30, 480), 100);
    EXPECT_GT(inked(one, 0, 22), 10);              // the line number 42
    EXPECT_EQ(inked(one, 490, 500), 0);            // cut 10 px before the right edge
    EXPECT_EQ(inked(one, 22, 30), 0);

    // Two matches: the badge at the right, the text clipped 6 px before it.
    const QImage two = render(line_row(text, {9, 40}, {6, 6}), 500);
    int badge_left = 490;
    while (badge_left > 0 && inked(two, badge_left - 1, badge_left) > 0) --badge_left;
    EXPECT_LT(badge_left, 490 - 18);
    EXPECT_EQ(inked(two, badge_left - 6, badge_left), 0);
    EXPECT_GT(inked(two, 30, badge_left - 6), 100);

    // A selected row is filled with accentDim.
    const QImage selected = render(line_row("x", {}, {}), 300, true);
    EXPECT_EQ(selected.pixelColor(295, 1).rgb(), over_bg(tokens().accentDim).rgb());
}

TEST_P(DelegateRender, UnloadedRowsShowAPlaceholderBarOfTheirRowsWidth) {
    const QMap<int, QVariant> roles = {{Model::KindRole, 1}, {Model::Line0Role, 0}, {Model::LoadedRole, false}};
    for (const int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        const QImage image = render(roles, 440, false, row);
        const int bar = SearchResultDelegate::placeholder_width(row, 400);
        EXPECT_GT(inked(image, 31, 30 + bar - 1), bar);
        EXPECT_EQ(inked(image, 30 + bar + 1, 440), 0);
    }
}

TEST_P(DelegateRender, FileRowsTurnTheirChevronAndDropTheFolderWithoutRoom) {
    const auto file_row = [](bool collapsed, const QString& dir) {
        return QMap<int, QVariant>{{Model::KindRole, 0},      {Model::CollapsedRole, collapsed},
                                   {Model::SuffixRole, "rs"}, {Model::LineCountRole, 12},
                                   {Model::NameRole, QString::fromUtf8("ファイル名_with_a_rather_long_name.rs")},
                                   {Model::DirRole, dir}};
    };
    const QImage open = render(file_row(false, "src/deep"), 600);
    const QImage closed = render(file_row(true, "src/deep"), 600);
    // The same 13 x 13 square, turned a quarter.
    const QRect square(10, 13 - 6, 13, 13);
    const QImage down = open.copy(square);
    const QImage right = closed.copy(square);
    EXPECT_NE(down, right);
    EXPECT_GT(inked(open, 10, 23), 5);
    const QImage turned = down.transformed(QTransform().rotate(-90));
    int differing = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            if (qAbs(qGray(turned.pixel(x, y)) - qGray(right.pixel(x, y))) > 40) ++differing;
    EXPECT_LE(differing, 3);
    EXPECT_EQ(open.copy(23, 0, 577, 26), closed.copy(23, 0, 577, 26));

    // Wide: the folder is drawn. Narrow: the name is elided and no folder.
    EXPECT_NE(render(file_row(false, "src/deep"), 600), render(file_row(false, ""), 600));
    EXPECT_EQ(render(file_row(false, "src/deep"), 150), render(file_row(false, ""), 150));
    // The badge's background is accentDim.
    EXPECT_GT(exactly(open, tokens().accentDim), 10);
}

INSTANTIATE_TEST_SUITE_P(Themes, DelegateRender, ::testing::Values(ThemeMode::Dark, ThemeMode::Light));

}  // namespace
