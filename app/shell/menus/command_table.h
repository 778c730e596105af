// The commands of a window's menus as one table: each row gives an id (the
// action's object name), a text, its keys, what it runs and when it is
// enabled. The menus are made from the rows, one action each, and the
// command palette lists those actions as the menus show them.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QObject;

namespace zun_app {

struct CommandRow {
    QString id;
    // Empty for a separator (or a place, below).
    QString text;
    QList<QKeySequence> keys;
    // What a trigger runs.
    std::function<void()> run;
    // When the item is enabled; null for always. Applied when the action is
    // made and by apply_rules.
    std::function<bool()> enabled;
    // A checkable item, its first check state and what a change of that
    // state runs.
    bool checkable = false;
    bool checked = false;
    std::function<void(bool checked)> toggled;
    // Instead of an item: adds what it builds (a submenu) at this place.
    std::function<void(QMenu* menu)> place;

    static CommandRow separator() { return {}; }
    static CommandRow at(std::function<void(QMenu* menu)> build) {
        CommandRow row;
        row.place = std::move(build);
        return row;
    }
};

// `key` as the platform binds it; `fallback` where the platform binds nothing.
QList<QKeySequence> keys_or(QKeySequence::StandardKey key, const char* fallback);
// `key` as the platform binds it, then `fallback` where the platform does not
// bind it already: each key once.
QList<QKeySequence> keys_with(QKeySequence::StandardKey key, const char* fallback);

class CommandTable {
public:
    // Adds the rows to `menu` in order; their actions run on `context`.
    void add_rows(QMenu* menu, const QList<CommandRow>& rows, QObject* context);
    // Adds one row; the action made, or null for a separator or a place.
    QAction* add(QMenu* menu, const CommandRow& row, QObject* context);
    // The action of the row `id`; null when there is none.
    QAction* action(const QString& id) const;
    // Applies the enabled rule of the row `id`.
    void apply_rule(const QString& id);
    // Applies the rules of the rows added to `menu`.
    void apply_rules(const QMenu* menu);
    // Applies every rule.
    void apply_rules();

private:
    struct Entry {
        CommandRow row;
        QPointer<QAction> action;
        const QMenu* menu = nullptr;
    };
    static void apply(const Entry& entry);

    std::vector<Entry> entries_;
};

}  // namespace zun_app
