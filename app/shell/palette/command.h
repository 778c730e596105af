// One entry of the command palette: a menu action with its label, shortcut,
// icon and, once the list is filtered, the matched characters and score.
#pragma once

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>

namespace zun_app {

enum class CommandGlyph {
    Prompt = 0,
    Lines = 1,
    Search = 2,
    Document = 3,
};

struct Command {
    QPointer<QAction> action;  // null once the action is destroyed
    QString label;             // "Menu: Item", or the item alone without a menu title
    QString shortcut;          // native text; empty when none
    CommandGlyph glyph = CommandGlyph::Prompt;
    QList<int> positions;  // matched indexes into label, ascending
    int score = 0;
};

}  // namespace zun_app
