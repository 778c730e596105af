#include "app/shell/palette/command_collect.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

QAction* add(QMenu* menu, const QString& text, const QString& name = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

TEST(StripMnemonics, DropsSingleMarksAndHalvesDoubledOnes) {
    const std::pair<const char*, const char*> cases[] = {
        {"&File", "File"},       {"Save &As...", "Save As..."}, {"a&&b.txt", "a&b.txt"}, {"end&", "end"},
        {"&&&x", "&x"},          {"&&&&", "&&"},                {"", ""},                 {"&", ""},
        {"&Правка", "Правка"}, {"R&&D 🧪", "R&D 🧪"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(strip_mnemonics(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(GlyphFor, TakesTheFirstRuleThatApplies) {
    struct Case {
        const char* action;
        const char* menu;
        CommandGlyph glyph;
    };
    const Case cases[] = {
        {"goToLine", "menuFile", CommandGlyph::Lines},   {"find", "menuFile", CommandGlyph::Search},
        {"findInFiles", "menuEdit", CommandGlyph::Search}, {"quickfind", "", CommandGlyph::Search},
        {"Find", "menuEdit", CommandGlyph::Prompt},      {"replace", "menuEdit", CommandGlyph::Search},
        {"replaceAll", "menuEdit", CommandGlyph::Prompt}, {"save", "menuFile", CommandGlyph::Document},
        {"", "menuFile", CommandGlyph::Document},        {"copy", "menuEdit", CommandGlyph::Prompt},
        {"open", "menuFileRecent", CommandGlyph::Prompt},
    };
    for (const Case& c : cases) EXPECT_EQ(glyph_for(c.action, c.menu), c.glyph) << c.action << " in " << c.menu;
    for (CommandGlyph g : {CommandGlyph::Prompt, CommandGlyph::Lines, CommandGlyph::Search, CommandGlyph::Document}) {
        EXPECT_FALSE(command_glyph_svg(g).isEmpty());
        EXPECT_FALSE(command_icon(g, Qt::red, 16).isNull());
    }
    EXPECT_TRUE(command_glyph_svg(static_cast<CommandGlyph>(7)).isEmpty());
}

TEST(CollectCommands, ListsEveryEnabledVisibleItemWithItsNearestMenuTitle) {
    QMenuBar bar;
    QMenu* file = bar.addMenu("&File");
    file->setObjectName("menuFile");
    QAction* open = add(file, "&Open...", "openFile");
    open->setShortcut(QKeySequence("Ctrl+O"));
    file->addSeparator();
    add(file, "&Save", "save")->setEnabled(false);
    add(file, "Hidden", "hidden")->setVisible(false);
    QMenu* recent = file->addMenu("Open &Recent");
    recent->setObjectName("menuRecent");
    add(recent, "1  R&&D notes.txt", "");
    QMenu* nested = recent->addMenu("&More");
    nested->setObjectName("menuMore");
    add(nested, "Older", "older");
    QMenu* gone = file->addMenu("Gone");
    gone->menuAction()->setEnabled(false);
    add(gone, "Never", "never");
    add(file, "Command &Palette…", "commandPalette");
    add(file, "&", "emptyAfterStripping");

    QMenu* edit = bar.addMenu("&Edit");
    edit->setObjectName("menuEdit");
    add(edit, "&Find...", "find");
    add(edit, "Go to &Line…", "goToLine");
    // A menu of the bar is read whatever its own state.
    QMenu* view = bar.addMenu("&View");
    view->menuAction()->setEnabled(false);
    add(view, "Zoom", "zoom");
    bar.addAction("Loose action");  // no menu: not a command

    const QList<Command> commands = collect_commands(&bar);
    QStringList labels;
    for (const Command& c : commands) labels << c.label;
    EXPECT_EQ(labels, (QStringList{"File: Open...", "Open Recent: 1  R&D notes.txt", "More: Older", "Edit: Find...",
                                   "Edit: Go to Line…", "View: Zoom"}));
    ASSERT_EQ(commands.size(), 6);
    EXPECT_EQ(commands[0].action, open);
    EXPECT_EQ(commands[0].shortcut, QKeySequence("Ctrl+O").toString(QKeySequence::NativeText));
    EXPECT_EQ(commands[0].glyph, CommandGlyph::Document);
    EXPECT_EQ(commands[1].glyph, CommandGlyph::Prompt);  // held by the recent menu, not the File menu
    EXPECT_TRUE(commands[1].shortcut.isEmpty());
    EXPECT_EQ(commands[3].glyph, CommandGlyph::Search);
    EXPECT_EQ(commands[4].glyph, CommandGlyph::Lines);
    for (const Command& c : commands) {
        EXPECT_EQ(c.score, 0);
        EXPECT_TRUE(c.positions.isEmpty());
    }

    EXPECT_TRUE(collect_commands(nullptr).isEmpty());
}

TEST(CollectCommands, AnEmptyMenuTitleLeavesTheItemAlone) {
    QMenuBar bar;
    QMenu* untitled = bar.addMenu(QString());
    add(untitled, "&Run", "run");
    const QList<Command> commands = collect_commands(&bar);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].label, "Run");
}

}  // namespace
}  // namespace zun_app
