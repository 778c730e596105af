// The filter menu: which rows the typed text offers, marks that follow the
// filter in place, the escaped and shortened row texts, the popup's size
// and place, clicks, and keys and input-method text that reach the filter
// field while the popup holds the keyboard.
#include "app/search_panel/chips/search_filter_menu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

#include "qt_printers.h"

#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"

namespace zun_app {
namespace {

FilterSetGroups sample_groups() {
    FilterSetGroups groups;
    groups.languages = {{"cpp", "C++", {"*.cpp", "*.h"}},
                        {"csharp", "C#", {"*.cs"}},
                        {"py", "Питон", {"*.py"}},
                        {"js", "JavaScript", {"*.js", "*.mjs"}}};
    groups.purpose = {{"source", "Source code", {"*.c"}}, {"test", "Tests", {"*_test.cpp"}}};
    groups.yours = {{"MyCpp", "My bits", {"*.ipp"}}, {"notes", "Notes 📝", {"*.md"}}};
    groups.project = {{"proj-tests", "Project checks", {"tests/*"}}};
    return groups;
}

QString plain_of_html(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

class FilterMenuTest : public ::testing::Test {
protected:
    FilterMenuTest() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        field->setObjectName("filterEdit");
        layout->addWidget(field);
        layout->addStretch();
        window.resize(480, 300);
        menu = new SearchFilterMenu(&window);
        menu->set_key_target(field);
        list = menu->findChild<QListWidget*>("filterMenuList");
    }

    void show_window() {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    // "set <id>" for a set row, the item's text for the others.
    std::vector<QString> rows() const {
        std::vector<QString> out;
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            if (item->data(SearchFilterMenu::kRowHtmlRole).isValid()) {
                EXPECT_TRUE(item->text().isEmpty());
                out.push_back("set " + item->data(SearchFilterMenu::kIdRole).toString());
            } else {
                out.push_back(item->text());
            }
        }
        return out;
    }
    QListWidgetItem* item_of(const QString& id) const {
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            if (item->data(SearchFilterMenu::kRowHtmlRole).isValid() &&
                item->data(SearchFilterMenu::kIdRole).toString() == id)
                return item;
        }
        return nullptr;
    }
    QString html_of(const QString& id) const {
        QListWidgetItem* item = item_of(id);
        return item ? item->data(SearchFilterMenu::kRowHtmlRole).toString() : QString("<missing>");
    }
    QString shown_of(const QString& id) const { return plain_of_html(html_of(id)).trimmed(); }

    QWidget window;
    QLineEdit* field = nullptr;
    SearchFilterMenu* menu = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(FilterMenuTest, TypedTextOffersItselfAndNarrowsTheSets) {
    menu->set_groups(sample_groups());
    struct Case {
        const char* text;
        std::vector<QString> rows;
    };
    const std::vector<QString> everything = {"LANGUAGES", "set cpp",    "set csharp", "set py",         "set js",
                                             "PURPOSE",   "set source", "set test",   "YOURS",          "set MyCpp",
                                             "set notes", "PROJECT",    "set proj-tests"};
    const Case cases[] = {
        {"cpp", {"Include cpp · Enter", "LANGUAGES", "set cpp", "YOURS", "set MyCpp"}},
        {"CPP", {"Include CPP · Enter", "LANGUAGES", "set cpp", "YOURS", "set MyCpp"}},
        {"!test", {"Exclude test · Enter", "PURPOSE", "set test", "PROJECT", "set proj-tests"}},
        {"! test  ", {"Exclude test · Enter", "PURPOSE", "set test", "PROJECT", "set proj-tests"}},
        {"  cs ", {"Include cs · Enter", "LANGUAGES", "set csharp"}},
        {"пит", {"Include пит · Enter", "LANGUAGES", "set py"}},
        {"📝", {"Include 📝 · Enter", "YOURS", "set notes"}},
        {"*.zzz", {"Include *.zzz · Enter"}},
        {"   ", everything},
        {"", everything},
        // A lone "!" has nothing to add yet.
        {"!", everything},
    };
    for (const Case& c : cases) {
        menu->set_text(QString::fromUtf8(c.text));
        EXPECT_EQ(rows(), c.rows) << '"' << c.text << '"';
    }
    // Headings are not selectable and carry their title; the typed row's id is empty.
    menu->set_text("cpp");
    EXPECT_EQ(list->item(0)->data(SearchFilterMenu::kIdRole), QVariant(QString()));
    EXPECT_EQ(list->item(1)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(list->item(1)->data(SearchFilterMenu::kHeadingRole).toString(), "Languages");
}

TEST_F(FilterMenuTest, MarksFollowTheFilterWithoutARebuild) {
    menu->set_groups(sample_groups());
    const int count = list->count();
    const QString accent = ThemeManager::instance().tokens().accent.name();
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);

    SearchFilter filter;
    filter.included_sets = {"cpp", "JS"};  // marks compare ids exactly
    filter.excluded_sets = {"test"};
    filter.included_patterns = {"test"};
    menu->set_filter(filter);
    EXPECT_EQ(list->count(), count);
    EXPECT_EQ(removed.size() + inserted.size() + reset.size(), 0) << "the rows stay, updated in place";
    EXPECT_GT(changed.size(), 0);
    EXPECT_TRUE(shown_of("cpp").startsWith("+ C++")) << html_of("cpp").toStdString();
    EXPECT_TRUE(html_of("cpp").startsWith("<span style='color:" + accent + "'>+ "));
    EXPECT_TRUE(shown_of("test").startsWith("! Tests"));
    EXPECT_TRUE(html_of("test").startsWith("<span style='color:" + accent + "'>! "));
    EXPECT_TRUE(shown_of("js").startsWith("JavaScript"));

    menu->set_filter(SearchFilter{});
    EXPECT_EQ(removed.size() + inserted.size() + reset.size(), 0);
    EXPECT_TRUE(shown_of("cpp").startsWith("C++"));
    EXPECT_TRUE(shown_of("test").startsWith("Tests"));
    EXPECT_EQ(menu->filter(), SearchFilter{});
}

TEST_F(FilterMenuTest, RowTextsAreEscapedAndPatternsShortened) {
    struct Case {
        QStringList patterns;
        QString shown;
    };
    const QString ellipsis(QChar(0x2026));
    const Case cases[] = {
        {{"*.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}, "*.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},  // 36
        {{"*.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}, "*.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" + ellipsis},  // 37
        {{"*.aaaaaaaaaaaaaaa", "*.bbbbbbbbbbbbbbbbbbb"}, "*.aaaaaaaaaaaaaaa, *.bbbbbbbbbbbbbbb" + ellipsis},  // 40
        {{"*.a&b", "<i>.x"}, "*.a&b, <i>.x"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const QString html = menu->row_html({"x", "<b>x</b> & co", c.patterns});
        const QString plain = plain_of_html(html);
        EXPECT_TRUE(plain.contains("<b>x</b> & co")) << plain.toStdString();
        EXPECT_TRUE(plain.endsWith(" " + c.shown)) << plain.toStdString();
        EXPECT_FALSE(html.contains("<b>")) << html.toStdString();
    }
    // A set named like markup reads literally in its row.
    FilterSetGroups groups;
    groups.yours = {{"<b>x</b>", "<b>x</b>", {"<script>"}}};
    menu->set_groups(groups);
    EXPECT_EQ(shown_of("<b>x</b>"), "<b>x</b> <script>");
}

// The list paints the rows on screen: a set the filter includes shows its
// mark and label in the accent colour, others in the text colour.
TEST_F(FilterMenuTest, SetRowsPaintTheirMarks) {
    show_window();
    menu->set_groups(sample_groups());
    menu->popup_under(field);
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const auto accent_pixels = [&](const QString& id) {
        const QImage image = zun_test::grab_image(*list->viewport());
        return zun_test::count_near(image, list->visualItemRect(item_of(id)), tokens.accent, 30);
    };
    EXPECT_EQ(accent_pixels("cpp"), 0);
    SearchFilter filter;
    filter.included_sets = {"cpp"};
    menu->set_filter(filter);
    EXPECT_GT(accent_pixels("cpp"), 10);
    EXPECT_EQ(accent_pixels("csharp"), 0);
}

TEST_F(FilterMenuTest, PopupSizeAndPlace) {
    show_window();
    FilterSetGroups groups;
    for (int i = 0; i < 49; ++i) groups.languages.append({QString("set%1").arg(i), QString("Set %1").arg(i), {"*.x"}});
    menu->set_groups(groups);
    ASSERT_EQ(list->count(), 50);
    field->setFixedWidth(200);
    menu->popup_under(field);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(list->height(), 280);
    EXPECT_EQ(menu->width(), 260);
    EXPECT_EQ(menu->pos(), field->mapToGlobal(QPoint(0, field->height() + 2)));
    EXPECT_TRUE(list->verticalScrollBar()->maximum() > 0) << "the rest scrolls";

    menu->hide();
    groups.languages.resize(2);
    menu->set_groups(groups);
    field->setFixedWidth(420);
    menu->popup_under(field);
    const int rows_height = list->sizeHintForRow(0) + list->sizeHintForRow(1) + list->sizeHintForRow(2);
    EXPECT_LT(rows_height, 278);
    EXPECT_EQ(list->height(), rows_height + 2) << "a short list shrinks to its rows";
    EXPECT_EQ(menu->width(), 420);
}

TEST_F(FilterMenuTest, ClicksReportTheRowAndKeepThePopupOpen) {
    show_window();
    menu->set_groups(sample_groups());
    menu->set_text("cpp");
    menu->popup_under(field);
    QSignalSpy sets(menu, &SearchFilterMenu::setClicked);
    QSignalSpy patterns(menu, &SearchFilterMenu::patternClicked);
    const auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    click(2);  // cpp
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets.at(0).at(0).toString(), "cpp");
    click(0);  // Include cpp
    EXPECT_EQ(patterns.size(), 1);
    click(1);  // a heading
    click(3);  // YOURS
    EXPECT_EQ(sets.size(), 1);
    EXPECT_EQ(patterns.size(), 1);
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(FilterMenuTest, KeysAndInputMethodTextReachTheField) {
    show_window();
    menu->set_groups(sample_groups());
    menu->popup_under(field);
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    QSignalSpy closed(menu, &SearchFilterMenu::closed);

    // A key typed into the window goes to the popup, which hands it on.
    QTest::keyClick(window.windowHandle(), 'c');
    QTest::keyClicks(menu, "pp");
    EXPECT_EQ(field->text(), "cpp");
    QTest::keyClick(menu, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "cp");

    // An input method composes and commits into the field.
    QInputMethodEvent compose(QStringLiteral("ж"), {});
    QApplication::sendEvent(menu, &compose);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("журнал"));
    QApplication::sendEvent(menu, &commit);
    EXPECT_EQ(field->text(), "cpжурнал");
    QInputMethodEvent emoji;
    emoji.setCommitString(QStringLiteral("😀"));
    QApplication::sendEvent(QGuiApplication::focusObject(), &emoji);
    EXPECT_EQ(field->text(), "cpжурнал😀");
    EXPECT_TRUE(menu->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(closed.size(), 0);

    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(field->text(), "cpжурнал😀");
}

TEST_F(FilterMenuTest, KeysWithoutALiveTargetAreDropped) {
    show_window();
    menu->popup_under(field);
    delete field;
    field = nullptr;
    QTest::keyClicks(menu, "ab");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(menu, &commit);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

// Translucent tokens blend: the border is not painted in their full colour.
TEST_F(FilterMenuTest, TranslucentBorderBlends) {
    show_window();
    menu->set_groups(sample_groups());
    menu->popup_under(field);
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    ASSERT_LT(tokens.borderStrong.alpha(), 255);
    const QImage image = zun_test::grab_image(*menu);
    const QColor edge = image.pixelColor(0, image.height() / 2);
    EXPECT_TRUE(zun_test::near_color(edge, zun_test::blend(tokens.borderStrong, tokens.chrome2), 6))
        << edge.name().toStdString();
}

}  // namespace
}  // namespace zun_app
