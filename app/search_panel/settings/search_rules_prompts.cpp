#include "app/search_panel/settings/search_rules_prompts.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace zun_app {

SearchRulesPrompts SearchRulesPrompts::dialogs() {
    SearchRulesPrompts prompts;
    prompts.confirm = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    prompts.ask_text = [](QWidget* parent, const QString& title, const QString& label,
                          const QString& text) -> std::optional<QString> {
        bool accepted = false;
        QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &accepted);
        if (!accepted) return std::nullopt;
        return answer;
    };
    return prompts;
}

SearchRulesPrompts& SearchRulesPrompts::current() {
    static SearchRulesPrompts prompts = dialogs();
    return prompts;
}

}  // namespace zun_app
