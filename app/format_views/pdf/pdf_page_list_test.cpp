#include "app/format_views/pdf/pdf_page_list.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

constexpr int kWaitMs = 30000;

class PdfPageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages.resize(168, 600);
        pages.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    }

    QListWidget* list() { return pages.list(); }
    QList<int> tinted() {
        QList<int> rows;
        for (int row = 0; row < list()->count(); ++row)
            if (list()->item(row)->data(PdfThumbDelegate::kMatchRole).toBool()) rows << row;
        return rows;
    }

    PdfPageList pages;
};

TEST_F(PdfPageListTest, TilesAreNumberedFromOneAndACountBelowOneLeavesTheListEmpty) {
    for (int n : {0, -3}) {
        pages.set_page_count(n);
        EXPECT_EQ(pages.page_count(), 0) << n;
    }
    pages.set_page_count(1000);
    ASSERT_EQ(pages.page_count(), 1000);
    EXPECT_EQ(list()->item(0)->text(), "1");
    EXPECT_EQ(list()->item(999)->text(), "1000");
    EXPECT_TRUE(tinted().isEmpty());
}

TEST_F(PdfPageListTest, CurrentPageMovesQuietlyAndPagesOutsideTheListChangeNothing) {
    pages.set_page_count(40);
    QSignalSpy activated(&pages, &PdfPageList::pageActivated);
    pages.set_current_page(30);
    EXPECT_EQ(list()->currentRow(), 30);
    EXPECT_TRUE(list()->item(30)->isSelected());
    const QRect tile = list()->visualItemRect(list()->item(30));
    EXPECT_TRUE(list()->viewport()->rect().contains(tile.center())) << "scrolled into view";
    for (int outside : {-1, 40, 1000}) {
        pages.set_current_page(outside);
        EXPECT_EQ(list()->currentRow(), 30) << outside;
    }
    EXPECT_TRUE(activated.isEmpty()) << "following the view is not a request to move it";
}

TEST_F(PdfPageListTest, MatchTintsAreSetClearedAndDroppedWithANewCount) {
    pages.set_page_count(5);
    pages.set_match_pages({1, 3, 9});
    EXPECT_EQ(tinted(), (QList<int>{1, 3})) << "a page beyond the last tints nothing";
    pages.set_match_pages({4});
    EXPECT_EQ(tinted(), (QList<int>{4}));
    pages.set_match_pages({});
    EXPECT_TRUE(tinted().isEmpty());
    pages.set_match_pages({0, 2});
    pages.set_page_count(5);
    EXPECT_TRUE(tinted().isEmpty()) << "new tiles start untinted";
}

TEST_F(PdfPageListTest, TintAndOutlineArePainted) {
    pages.set_page_count(3);
    pages.set_match_pages({1});
    pages.set_current_page(2);
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QImage shot = list()->viewport()->grab().toImage();
    const auto centre_of = [&](int row) {
        const QRect r = list()->visualItemRect(list()->item(row));
        return QPoint(r.x() + r.width() / 2, r.y() + 8 + 50);
    };
    const QColor plain = shot.pixelColor(centre_of(0));
    const QColor tinted_centre = shot.pixelColor(centre_of(1));
    EXPECT_NE(plain, tinted_centre) << "the match tint covers the sheet";
    const QRect current = list()->visualItemRect(list()->item(2));
    const QPoint edge(current.x() + (current.width() - 96) / 2, current.y() + 8 + 50);
    EXPECT_EQ(shot.pixelColor(edge).rgb(), t.accent.rgb()) << "the current tile is outlined in the accent";
}

TEST_F(PdfPageListTest, AClickOnATileAsksForItsPageEvenWhenItIsTheCurrentOne) {
    pages.set_page_count(6);
    pages.set_current_page(2);
    QSignalSpy activated(&pages, &PdfPageList::pageActivated);
    for (int row : {4, 2, 2}) {
        const QRect tile = list()->visualItemRect(list()->item(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, tile.center());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.size() == 3; }, kWaitMs));
    EXPECT_EQ(activated.at(0).at(0).toInt(), 4);
    EXPECT_EQ(activated.at(1).at(0).toInt(), 2);
    EXPECT_EQ(activated.at(2).at(0).toInt(), 2);
}

}  // namespace
}  // namespace zun_app
