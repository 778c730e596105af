#include "app/shell/palette/command_collect.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {
namespace {

void collect_from_menu(QMenu* menu, const QString& title, const QString& menu_name, QList<Command>& out) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible()) continue;
        if (QMenu* submenu = QMenu::menuInAction(action)) {
            collect_from_menu(submenu, strip_mnemonics(action->text()), submenu->objectName(), out);
            continue;
        }
        if (action->objectName() == QLatin1String(kCommandPaletteActionName)) continue;
        const QString item = strip_mnemonics(action->text());
        if (item.isEmpty()) continue;
        Command command;
        command.action = action;
        command.label = title.isEmpty() ? item : title + QStringLiteral(": ") + item;
        command.shortcut = action->shortcut().toString(QKeySequence::NativeText);
        command.glyph = glyph_for(action->objectName(), menu_name);
        out.append(command);
    }
}

}  // namespace

QList<Command> collect_commands(QMenuBar* bar) {
    QList<Command> commands;
    if (bar == nullptr) return commands;
    for (QAction* action : bar->actions()) {
        if (QMenu* menu = QMenu::menuInAction(action)) {
            collect_from_menu(menu, strip_mnemonics(action->text()), menu->objectName(), commands);
        }
    }
    return commands;
}

QString strip_mnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.append(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            out.append(u'&');
            ++i;
        }
    }
    return out;
}

CommandGlyph glyph_for(const QString& action_name, const QString& menu_name) {
    if (action_name == QLatin1String("goToLine")) return CommandGlyph::Lines;
    if (action_name.contains(QLatin1String("find")) || action_name == QLatin1String("replace")) {
        return CommandGlyph::Search;
    }
    if (menu_name == QLatin1String("menuFile")) return CommandGlyph::Document;
    return CommandGlyph::Prompt;
}

QString command_glyph_svg(CommandGlyph glyph) {
    switch (glyph) {
        case CommandGlyph::Prompt: return QStringLiteral("<path d='M6 8l4 4-4 4'/><path d='M13 16h5'/>");
        case CommandGlyph::Lines: return QStringLiteral("<path d='M4 6h16 M4 12h16 M4 18h10'/>");
        case CommandGlyph::Search:
            return QStringLiteral("<path d='M11 4a7 7 0 1 0 0 14 7 7 0 0 0 0-14z'/><path d='M20 20l-4-4'/>");
        case CommandGlyph::Document: return QStringLiteral("<path d='M7 3h8l4 4v14H7z'/><path d='M15 3v4h4'/>");
    }
    return {};
}

QIcon command_icon(CommandGlyph glyph, const QColor& color, int size) {
    return vector_icon(command_glyph_svg(glyph), color, size);
}

}  // namespace zun_app
