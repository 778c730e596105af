// The notices under the find-in-files panel's status line: a rounded frame
// with, in the warning style, a "!" mark, then a wrapping text and an
// action button. The text is shown as plain text: it names folders.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zun_app {

// Three widgets of one notice, owned by the widget tree it was built into.
struct Chip {
    QFrame* frame = nullptr;
    QLabel* text = nullptr;
    QToolButton* action = nullptr;
};

enum class ChipStyle { Warn, Info };

// A hidden notice named `name`, a child of `box` added to `layout`, with
// the action's text `action` (empty: the button is hidden).
Chip build_chip(QWidget* box, QVBoxLayout* layout, const QString& name, const QString& action, ChipStyle style);

}  // namespace zun_app
