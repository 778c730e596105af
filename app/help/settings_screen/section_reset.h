// "Reset section" of the settings screen: the settings each category owns,
// removed so that they read their defaults again, and what else a category
// restores (the built-in theme, the factory search rules).
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zun_app {

// The keys a reset of `category` removes, in removal order; none for an id
// that is no category.
QStringList section_keys(const QString& category);

// Drops the unsaved text of the rule blocks on `page` (may be null), removes
// the category's keys and runs its extra action. The caller rebuilds.
void reset_section(const QString& category, QWidget* page);

// Copies the user's rule file, when there is one, beside itself as
// "<name>.bak" (an older copy replaced). True when nothing needed saving or
// the copy is complete.
bool back_up_rule_file(const QString& path);

}  // namespace zun_app
