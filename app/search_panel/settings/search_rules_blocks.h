// The part of the settings page that edits the two global search rule
// files: "Rules for all folders" (whether nested ignore files count and the
// exclude patterns of "search-excludes.gitignore") and "File sets" (the
// built-in and the user's own sets of "file-sets.json"). Edits are written
// as whole files when an editor loses focus; a file that changes on disk
// under unsaved edits shows a conflict bar instead of being overwritten.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "app/search_panel/rules/rule_file.h"
#include "app/search_panel/rules/user_set.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zun_app {

class SearchRulesBlocks : public QWidget {
    Q_OBJECT

public:
    explicit SearchRulesBlocks(QWidget* parent = nullptr);

    // Saves each editor with unsaved edits, as leaving it would.
    void apply_pending();
    // Forgets the unsaved edits of both editors.
    void discard_pending();

signals:
    // A rule file is to be opened as a document.
    void openFileRequested(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FileWidgets {
        QWidget* conflict = nullptr;
        QLabel* error = nullptr;
        QList<QLabel*> names;  // every label that shows the file's name
    };

    // The blocks and their parts.
    void build_all_folders();
    void build_file_sets();
    QWidget* file_head(RuleFile file, const QString& caption, QWidget* after_name = nullptr);
    QLabel* file_name_label(RuleFile file);
    QWidget* conflict_bar(RuleFile file, void (SearchRulesBlocks::*load)(), void (SearchRulesBlocks::*keep)());
    QLabel* error_line(RuleFile file);
    void apply_theme();
    static QString edited_tag_style();
    FileWidgets& widgets(RuleFile file) { return files_[static_cast<int>(file)]; }
    bool conflict_showing(RuleFile file) const;

    // Outcomes and errors.
    void show_error(RuleFile file);
    bool written(RuleFile file, bool success);
    bool confirm_replace(const QString& title);
    void open_as_file(RuleFile file);
    void reload_block(RuleFile file);

    // Saving.
    void leave_editor(RuleFile file);
    bool save_excludes();
    bool save_set_patterns();
    void keep_excludes();
    void keep_set_patterns();
    bool put_set(const QString& name, const std::optional<file_sets::UserSet>& set);
    void on_file_changed(RuleFile file);

    // Editor contents.
    QStringList excludes_of() const;
    QStringList lines_of() const;
    QStringList patterns_of(const QString& name) const;
    void reload_excludes();
    void update_exclude_editor();

    // The set list and its commands.
    void fill_sets(const QString& select);
    void keep_shown_set() { fill_sets(shown_); }
    void show_set(int row);
    void update_set_actions();
    QString free_name(const QString& base) const;
    bool is_taken(const QString& name, const QString& ignore) const;
    void reject_name();
    void add_set(const QString& name, const QStringList& patterns);
    void create_set();
    void copy_set();
    void rename_set();
    void remove_shown_set();

    FileWidgets files_[2];
    QCheckBox* use_gitignore_ = nullptr;
    QPlainTextEdit* excludes_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* patterns_ = nullptr;
    QLabel* name_error_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    QAction* restore_action_ = nullptr;
    QAction* copy_action_ = nullptr;
    QAction* rename_action_ = nullptr;
    QAction* delete_action_ = nullptr;
    QString shown_;  // the set in the pattern editor; empty when none
};

}  // namespace zun_app
