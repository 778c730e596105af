// The keyboard-shortcuts article against the menus of a real main window:
// every key its menu table names must be bound to the item it names, in the
// menu it names, and every menu item with keys must have one in the table.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/help/articles/article.h"
#include "app/shell/window/main_window.h"
#include "temp_settings_profile.h"

namespace {

struct KeyRow {
    QString keys;
    QString command;
    QString menu;
};

// The rows of the article's tables whose header reads Keys, Command, Menu.
std::vector<KeyRow> menu_key_rows(const QString& markdown) {
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownFeatures(1068908));  // as the help page reads it
    std::vector<KeyRow> rows;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr || table->columns() != 3) continue;
        const auto cell = [table](int row, int column) {
            const QTextTableCell c = table->cellAt(row, column);
            QTextCursor cursor = c.firstCursorPosition();
            cursor.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return cursor.selectedText().trimmed();
        };
        if (cell(0, 0) != QLatin1String("Keys") || cell(0, 1) != QLatin1String("Command") ||
            cell(0, 2) != QLatin1String("Menu"))
            continue;
        for (int row = 1; row < table->rows(); ++row) rows.push_back({cell(row, 0), cell(row, 1), cell(row, 2)});
    }
    return rows;
}

struct MenuItem {
    QAction* action;
    QString top_menu;  // the menu bar title the item is under, without its mnemonic
};

QString plain(QString text) { return text.remove(QLatin1Char('&')); }

void collect(QMenu* menu, const QString& top, std::vector<MenuItem>& items) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            collect(action->menu(), top, items);
        } else if (!action->isSeparator()) {
            items.push_back({action, top});
        }
    }
}

std::vector<MenuItem> menu_items(QMenuBar* bar) {
    std::vector<MenuItem> items;
    for (QAction* action : bar->actions()) {
        if (action->menu() != nullptr) collect(action->menu(), plain(action->text()), items);
    }
    return items;
}

TEST(ShortcutsArticle, NamesTheKeysTheMenusBind) {
    zun_test::TempSettingsProfile profile;
    const auto article = zun_app::help::load_article(QStringLiteral("en"), QStringLiteral("99-reference/shortcuts"));
    ASSERT_TRUE(article);
    const std::vector<KeyRow> rows = menu_key_rows(article->markdown);
    ASSERT_GE(rows.size(), 20u) << "the article's menu table was not found";

    auto window = std::make_unique<zun_app::MainWindow>(nullptr, zun_app::MainWindow::Folders::Empty);
    const std::vector<MenuItem> items = menu_items(window->menuBar());
    ASSERT_FALSE(items.empty());

    QList<QKeySequence> listed;
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.keys.toStdString());
        const QKeySequence key = QKeySequence::fromString(row.keys, QKeySequence::PortableText);
        ASSERT_EQ(key.count(), 1) << "one chord per row";
        ASSERT_NE(key[0].toCombined(), int(Qt::Key_unknown));
        EXPECT_FALSE(listed.contains(key)) << "listed twice";
        listed.append(key);

        std::vector<const MenuItem*> bound;
        for (const MenuItem& item : items) {
            if (item.action->shortcuts().contains(key)) bound.push_back(&item);
        }
        ASSERT_EQ(bound.size(), 1u) << "bound to exactly one menu item";
        EXPECT_EQ(plain(bound.front()->action->text()), row.command);
        EXPECT_EQ(bound.front()->top_menu, row.menu);
    }

    // The other way round: an item with keys has one of them in the table.
    // Which standard keys an item has beside it is the desktop's choice
    // (Redo is Ctrl+Y too under some key schemes), so one is enough.
    for (const MenuItem& item : items) {
        const QList<QKeySequence> keys = item.action->shortcuts();
        if (keys.isEmpty()) continue;
        const bool named = std::any_of(keys.cbegin(), keys.cend(), [&](const QKeySequence& k) { return listed.contains(k); });
        EXPECT_TRUE(named) << plain(item.action->text()).toStdString() << " "
                           << item.action->shortcut().toString(QKeySequence::PortableText).toStdString();
    }
}

}  // namespace
