// The recent-searches popup: its rows (shortened queries, badges in order,
// plain text), the current row across refreshes, the keys that wrap, pick
// and remove, the Clear button, and the popup's size and place.
#include "app/search_panel/history/search_history_menu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

using search_history::Entry;
using search_history::History;

class HistoryMenuTest : public ::testing::Test {
protected:
    HistoryMenuTest() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addStretch();
        window.resize(480, 300);
        menu = new SearchHistoryMenu(&window);
        list = menu->findChild<QListWidget*>("historyMenuList");
    }

    void open(const History& entries) {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        menu->set_entries(entries);
        menu->popup_under(field);
        ASSERT_TRUE(menu->isVisible());
    }
    QLabel* row_label(int row, const char* name) const {
        return list->itemWidget(list->item(row))->findChild<QLabel*>(name);
    }
    static History numbered(int count) {
        History history;
        for (int i = 0; i < count; ++i) history.append(Entry{QString("query %1").arg(i)});
        return history;
    }

    QWidget window;
    QLineEdit* field = nullptr;
    SearchHistoryMenu* menu = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(HistoryMenuTest, RowsShowTheQueryShortenedAndTheBadgesInOrder) {
    const QString hundred = QString(50, 'a') + QString(50, 'b');
    const History entries = {
        {hundred, true, true, true},
        {"<b>not bold</b> & co", false, false, false},
        {"מחרוזת", true, false, true},
        {QString(61, QChar(0x6F22)), false, true, false},
        {"😀🎉", false, false, false},
    };
    menu->set_entries(entries);
    ASSERT_EQ(list->count(), 5);
    const QString ellipsis(QChar(0x2026));
    struct Row {
        QString query;
        const char* badges;  // null: no badge label
    };
    const Row rows[] = {
        {QString(50, 'a') + QString(10, 'b') + ellipsis, "Aa W .*"},
        {"<b>not bold</b> & co", nullptr},
        {"מחרוזת", "Aa .*"},
        {QString(60, QChar(0x6F22)) + ellipsis, "W"},
        {"😀🎉", nullptr},
    };
    for (int i = 0; i < 5; ++i) {
        QLabel* text = row_label(i, "historyQuery");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), rows[i].query) << i;
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        QLabel* badges = row_label(i, "historyFlags");
        if (rows[i].badges == nullptr) {
            EXPECT_EQ(badges, nullptr) << i;
        } else {
            ASSERT_NE(badges, nullptr) << i;
            EXPECT_EQ(badges->text(), rows[i].badges);
            EXPECT_EQ(badges->textFormat(), Qt::PlainText);
        }
        EXPECT_EQ(list->item(i)->sizeHint(), list->itemWidget(list->item(i))->sizeHint());
    }
    EXPECT_EQ(menu->entries(), entries) << "the entries keep their whole queries";
    QLabel* header = menu->findChild<QLabel*>("historyHeader");
    EXPECT_EQ(header->text(), "RECENT SEARCHES");
    // The style sheet sizes every text in whole pixels (this Qt drops a
    // fractional pixel size and keeps the default font).
    for (const char* name : {"historyHeader", "historyHint"}) {
        QLabel* label = menu->findChild<QLabel*>(name);
        label->ensurePolished();
        EXPECT_EQ(label->font().pixelSize(), 11) << name;
    }
    QLabel* query = row_label(0, "historyQuery");
    query->ensurePolished();
    EXPECT_EQ(query->font().pixelSize(), 12);
    EXPECT_GT(header->font().letterSpacing(), 0.5);
}

TEST_F(HistoryMenuTest, CurrentRowStaysAtItsIndexClamped) {
    menu->set_entries(numbered(3));
    EXPECT_EQ(list->currentRow(), 0) << "the newest when nothing was current";
    list->setCurrentRow(2);
    menu->set_entries(numbered(3));
    EXPECT_EQ(list->currentRow(), 2);
    menu->set_entries(numbered(2));  // the last row was removed
    EXPECT_EQ(list->currentRow(), 1);
    menu->set_entries({});
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->currentRow(), -1);
}

TEST_F(HistoryMenuTest, KeysWrapPickAndRemove) {
    const History entries = {{QString(100, 'q'), true, false, false}, Entry{"second"}, Entry{"third"}};
    open(entries);
    EXPECT_TRUE(menu->hasFocus());
    QSignalSpy chosen(menu, &SearchHistoryMenu::chosen);
    QSignalSpy removed(menu, &SearchHistoryMenu::removeRequested);
    QSignalSpy closed(menu, &SearchHistoryMenu::closed);

    struct Step {
        Qt::Key key;
        int row;
    };
    const Step steps[] = {{Qt::Key_Up, 2}, {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2},
                          {Qt::Key_Down, 0}, {Qt::Key_Up, 2}, {Qt::Key_Up, 1}};
    for (const Step& step : steps) {
        // Keys typed into the window reach the popup that holds the keyboard.
        QTest::keyClick(window.windowHandle(), step.key);
        EXPECT_EQ(list->currentRow(), step.row);
    }
    list->setCurrentRow(-1);
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 2) << "Up from no row goes to the last";

    QTest::keyClick(menu, Qt::Key_Delete);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<Entry>(), entries[2]);
    EXPECT_TRUE(menu->isVisible()) << "Delete keeps the popup open";
    EXPECT_EQ(chosen.size(), 0);

    QTest::keyClick(menu, Qt::Key_Home);  // other keys do nothing here
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<Entry>(), entries[0]) << "the whole 100-character query";
    EXPECT_EQ(closed.size(), 1);

    menu->popup_under(field);
    QTest::keyClick(menu, Qt::Key_Enter);
    EXPECT_EQ(chosen.size(), 2);
    menu->popup_under(field);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(closed.size(), 3);
}

TEST_F(HistoryMenuTest, AnEmptyHistoryIgnoresTheKeys) {
    open({});
    QSignalSpy chosen(menu, &SearchHistoryMenu::chosen);
    QSignalSpy removed(menu, &SearchHistoryMenu::removeRequested);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(menu, key);
    }
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(list->height(), 2);
}

TEST_F(HistoryMenuTest, ClickChoosesAndClearAsks) {
    const History entries = {Entry{"one"}, Entry{"two", false, true, false}};
    open(entries);
    QSignalSpy chosen(menu, &SearchHistoryMenu::chosen);
    QSignalSpy cleared(menu, &SearchHistoryMenu::clearRequested);
    QTest::mouseClick(menu->findChild<QToolButton*>("historyClear"), Qt::LeftButton);
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_TRUE(menu->isVisible());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<Entry>(), entries[1]);
}

TEST_F(HistoryMenuTest, ListGrowsWithItsRowsUpToItsLimit) {
    open({});
    menu->hide();
    const std::pair<int, int> cases[] = {{10, 282}, {20, 320}, {1, 30}};
    for (const auto& [rows, height] : cases) {
        menu->set_entries(numbered(rows));
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(100, 28));
        field->setFixedWidth(rows == 1 ? 420 : 200);
        menu->popup_under(field);
        EXPECT_EQ(list->height(), height) << rows << " rows";
        EXPECT_EQ(menu->width(), rows == 1 ? 420 : 300);
        EXPECT_EQ(menu->pos(), field->mapToGlobal(QPoint(0, field->height() + 2)));
        menu->hide();
    }
    // Real rows: the list is as tall as they are.
    menu->set_entries(numbered(3));
    menu->popup_under(field);
    int sum = 0;
    for (int i = 0; i < 3; ++i) sum += list->sizeHintForRow(i);
    EXPECT_GT(sum, 3 * 16);
    EXPECT_EQ(list->height(), sum + 2);
}

}  // namespace
}  // namespace zun_app
