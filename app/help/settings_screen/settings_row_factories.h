// The pieces every settings page is made of: a titled row around one
// control, a switch bound to a boolean setting, and the row buttons that
// the settings view's event filter routes by their action property.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace zun_app {

class ToggleSwitch;

// A new parentless row: the title, the hint below it (plain text; none when
// empty) and `control` on the right, re-parented to the row.
QWidget* make_row(const QString& title, const QString& hint, QWidget* control);

// A new parentless switch that shows the boolean of `key` and writes every
// toggle back to it. `key` must outlive the switch.
ToggleSwitch* make_toggle(const char* key);

// A new parentless row button named "settingsResetBtn" (the screen's style
// draws it) with the label `text` named "settingsResetText", the boolean
// property `action` set and `router` filtering its events.
QWidget* make_row_button(const QString& text, const char* action, QObject* router);

}  // namespace zun_app
