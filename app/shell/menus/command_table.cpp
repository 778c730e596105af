#include "app/shell/menus/command_table.h"

#include <QAction>
#include <QMenu>

namespace zun_app {

QList<QKeySequence> keys_or(QKeySequence::StandardKey key, const char* fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) keys.append(QKeySequence(QString::fromLatin1(fallback)));
    return keys;
}

QList<QKeySequence> keys_with(QKeySequence::StandardKey key, const char* fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    const QKeySequence extra(QString::fromLatin1(fallback));
    if (!keys.contains(extra)) keys.append(extra);
    return keys;
}

void CommandTable::add_rows(QMenu* menu, const QList<CommandRow>& rows, QObject* context) {
    for (const CommandRow& row : rows) add(menu, row, context);
}

QAction* CommandTable::add(QMenu* menu, const CommandRow& row, QObject* context) {
    if (row.place) {
        row.place(menu);
        return nullptr;
    }
    if (row.text.isEmpty()) {
        menu->addSeparator();
        return nullptr;
    }
    auto* action = new QAction(row.text, menu);
    if (!row.id.isEmpty()) action->setObjectName(row.id);
    if (!row.keys.isEmpty()) action->setShortcuts(row.keys);
    action->setCheckable(row.checkable);
    if (row.checkable) action->setChecked(row.checked);
    menu->addAction(action);
    if (row.run) QObject::connect(action, &QAction::triggered, context, [run = row.run] { run(); });
    if (row.toggled) QObject::connect(action, &QAction::toggled, context, row.toggled);
    entries_.push_back({row, action, menu});
    apply(entries_.back());
    return action;
}

QAction* CommandTable::action(const QString& id) const {
    for (const Entry& entry : entries_) {
        if (entry.row.id == id) return entry.action;
    }
    return nullptr;
}

void CommandTable::apply_rule(const QString& id) {
    for (const Entry& entry : entries_) {
        if (entry.row.id == id) apply(entry);
    }
}

void CommandTable::apply_rules(const QMenu* menu) {
    for (const Entry& entry : entries_) {
        if (entry.menu == menu) apply(entry);
    }
}

void CommandTable::apply_rules() {
    for (const Entry& entry : entries_) apply(entry);
}

void CommandTable::apply(const Entry& entry) {
    if (entry.action != nullptr && entry.row.enabled) entry.action->setEnabled(entry.row.enabled());
}

}  // namespace zun_app
