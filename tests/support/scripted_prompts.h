// The main window's questions answered by a test: while the object lives,
// every prompt records what it was asked (in `asked`, in order, with the
// window it was asked on) and answers as the test set it beforehand.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/sessions/host/window_prompts.h"

namespace zun_test {

class ScriptedPrompts {
public:
    using Unsaved = zun_app::WindowPrompts::Unsaved;

    ScriptedPrompts() : saved_(zun_app::WindowPrompts::current()) {
        zun_app::WindowPrompts& prompts = zun_app::WindowPrompts::current();
        prompts.open_file = [this](QWidget* parent, const QString&, const QString&) {
            note(parent, "open");
            return open_answer;
        };
        prompts.save_file = [this](QWidget* parent, const QString& caption, const QString&) {
            note(parent, "save as");
            captions.append(caption);
            if (on_save_as) on_save_as();
            return save_answers.isEmpty() ? QString() : save_answers.takeFirst();
        };
        prompts.export_file = [this](QWidget* parent, const QString& caption, const QString& suggested,
                                     const QString& filter) {
            note(parent, "export");
            captions.append(caption);
            export_suggested.append(suggested);
            export_filters.append(filter);
            return export_answer;
        };
        prompts.ask_save_before_closing = [this](QWidget* parent, int count) {
            note(parent, "unsaved " + std::to_string(count));
            return unsaved_answers.empty() ? Unsaved::Cancel : take(unsaved_answers);
        };
        prompts.confirm_close_unsaved = [this](QWidget* parent) {
            note(parent, "close");
            return close_anyway;
        };
        prompts.refuse_save_over_tab = [this](QWidget* parent, const QString& name) {
            note(parent, "refused");
            refusals.append(name);
        };
        prompts.ask_text = [this](QWidget* parent, const QString& title, const QString& label,
                                  const QString& text) -> std::optional<QString> {
            note(parent, "text " + title.toStdString());
            text_asked.append(label + QStringLiteral(" ") + text);
            if (on_text) on_text();
            return text_answer;
        };
        prompts.warn = [this](QWidget* parent, const QString& title, const QString& text, const QString& reason) {
            note(parent, "warn");
            warnings.append(title + QStringLiteral(": ") + text);
            reasons.append(reason);
        };
    }
    ~ScriptedPrompts() { zun_app::WindowPrompts::current() = saved_; }
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    std::vector<std::string> asked;
    std::vector<QWidget*> asked_on;
    QString open_answer;
    QStringList save_answers;  // one per Save As dialog, then cancelled
    QString export_answer;
    std::vector<Unsaved> unsaved_answers;  // one per question, then Cancel
    bool close_anyway = false;
    std::function<void()> on_save_as;  // runs while the Save As dialog is open
    std::optional<QString> text_answer;  // the text-input dialog's answer; nothing: cancelled
    std::function<void()> on_text;       // runs while the text-input dialog is open
    QStringList text_asked;              // "label prefilled-text", one per text-input dialog
    QStringList captions;
    QStringList export_suggested;
    QStringList export_filters;
    QStringList refusals;
    QStringList warnings;  // "title: text"
    QStringList reasons;

private:
    void note(QWidget* parent, std::string what) {
        asked.push_back(std::move(what));
        asked_on.push_back(parent);
    }
    static Unsaved take(std::vector<Unsaved>& answers) {
        const Unsaved answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    zun_app::WindowPrompts saved_;
};

}  // namespace zun_test
