// The questions and dialogs a main window puts to the user, behind one seam:
// each is a callable with a default that shows the Qt dialog, and tests
// replace them with answers of their own.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zun_app {

struct WindowPrompts {
    Q_DECLARE_TR_FUNCTIONS(zun_app::WindowPrompts)

public:
    enum class Unsaved { Save, Discard, Cancel };

    // A file to open; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder)> open_file;
    // A path to save to, starting at `suggested`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested)> save_file;
    // A failure to report: its title, the main text and the reason (may be
    // empty). Every text is shown as plain text.
    std::function<void(QWidget* parent, const QString& title, const QString& text, const QString& reason)> warn;

    // The prompts of the process, initially the Qt dialogs.
    static WindowPrompts& current();
    // The Qt dialogs.
    static WindowPrompts dialogs();

    // Ways in ---
    // A warning question with the buttons Open and Cancel, Cancel the
    // default: true only for Open.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask_open;
    // A recent file that is no longer there, by its name and full path: true
    // for "Remove from list" (the default), false for "Keep in list".
    std::function<bool(QWidget* parent, const QString& name, const QString& path)> ask_remove_recent;
    // An information box with an OK button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> inform;

    // Projects ---
    // A folder from the directory dialog (folders only), starting at
    // `folder`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder)> choose_folder;
    // An information box with an OK button and `detail` as its informative text.
    std::function<void(QWidget* parent, const QString& title, const QString& text, const QString& detail)>
        inform_detail;
    // "Replace Project" for a project file a newer version wrote, by the
    // project's name: true only for Replace (Cancel is the default).
    std::function<bool(QWidget* parent, const QString& name)> ask_replace_project;
    // Whether to exclude `folders` (native separators) from the virus
    // scanner: true only for Exclude (Cancel is the default).
    std::function<bool(QWidget* parent, const QStringList& folders)> ask_defender_exclusion;
    // One line of text from the input dialog titled `title` with `label`,
    // prefilled with `text`: what the user accepted (possibly unchanged or
    // empty), or nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& label,
                                         const QString& text)>
        ask_text;

    // Save and close -------------------------------------------------------------

    // A path to write, starting at `suggested`, offering `filter` (a file
    // dialog filter such as "PDF (*.pdf)"); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)>
        export_file;
    // Save, Discard or Cancel for `count` documents with unsaved changes;
    // only an explicit Discard discards, a box closed otherwise cancels.
    std::function<Unsaved(QWidget* parent, int count)> ask_save_before_closing;
    // Closing a tab with unsaved changes: true only for Yes (No is the default).
    std::function<bool(QWidget* parent)> confirm_close_unsaved;
    // The refusal to save over `name`, a file another tab shows.
    std::function<void(QWidget* parent, const QString& name)> refuse_save_over_tab;
};

}  // namespace zun_app
