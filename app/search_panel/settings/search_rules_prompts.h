// The questions the search rules blocks put to the user, behind one seam:
// each is a callable with a default that shows the Qt dialog; tests replace
// them with answers of their own.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zun_app {

struct SearchRulesPrompts {
    // A question with the buttons Yes and No: true only for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
    // A line of text, starting as `text`; none when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& label,
                                         const QString& text)>
        ask_text;

    // The prompts of the process, initially the Qt dialogs.
    static SearchRulesPrompts& current();
    static SearchRulesPrompts dialogs();
};

}  // namespace zun_app
