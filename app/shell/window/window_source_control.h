// The window's source-control commands and its diff tabs: what the
// source-control panel and the diff tabs ask for, carried out through the
// version-control provider, with the outcome in the status bar or a
// question box, and then the views brought up to date (the panel, the
// file's diff tabs, the file's own tab after a discard).
//
// A diff tab is a DiffView showing one file on one axis: 1 compares HEAD
// with the index (the staged side), 0 the index with the working tree.
// Stage All, Unstage All and Discard All run their one call per path on the
// source-control thread (a single call takes a dozen milliseconds, so ten
// thousand of them would stall the window for minutes); every other call
// runs here, on the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace editor {
class PluginManager;
}

namespace zun_app {

class DiffView;
class SourceControlBinding;
class WindowTabs;
struct DiffModel;

class WindowSourceControl : public QObject {
    Q_OBJECT

public:
    static constexpr int kMessageMs = 4000;
    static constexpr int kLongMessageMs = 6000;
    // The largest file a diff tab opens, and how much of it is looked at
    // for a NUL byte.
    static constexpr qint64 kMaxDiffBytes = qint64{16} << 20;
    static constexpr qint64 kBinaryProbeBytes = 8192;

    // Asks a Yes/No question with No the default; true for Yes. Tests
    // replace it.
    using Question = std::function<bool(const QString& title, const QString& text)>;

    WindowSourceControl(editor::PluginManager& plugins, WindowTabs& tabs, SourceControlBinding& binding,
                        QObject* parent = nullptr);

    void set_question(Question ask) { ask_ = std::move(ask); }

    // The panel's commands.
    void open_diff_tab(const QString& path, int axis);
    void stage_file(const QString& path);
    void unstage_file(const QString& path);
    void stage_all();
    void unstage_all();
    void commit_changes(const QString& message);
    void discard_file(const QString& path);
    void add_to_gitignore(const QString& path);
    void discard_all();

    // A diff tab's hunk request: op 0 stage, 1 unstage, 2 discard.
    void apply_hunk(const QString& path, int op, int hunk_index);

    // The provider's diff of `path` on `axis` as a model; false (the model
    // untouched) when there is no diff entry or it failed.
    static bool build_diff_model(editor::PluginManager& plugins, const QString& path, int axis, DiffModel& model);
    bool build_diff_model(const QString& path, int axis, DiffModel& model) const {
        return build_diff_model(plugins_, path, axis, model);
    }
    // The unsaved state of the file's own tab (diff tabs are passed over).
    bool file_buffer_dirty(const QString& path) const;
    // Reloads the file's own tab (diff tabs passed over) after its file was
    // changed under it; a tab with unsaved edits is not reloaded but told
    // that its file changed, so that its banner offers Reload.
    void reload_tab_for_path(const QString& path);
    // Each diff tab of the file gets a fresh model, moving to the other
    // axis when its own has no changes left and no other tab shows that
    // axis.
    void rebuild_diff_tabs_for_path(const QString& path);
    // Hunk actions are off in every diff tab whose file has unsaved edits.
    void update_diff_tabs_blocked();

    // The diff tab of `path` on `axis`, or null.
    DiffView* diff_tab(const QString& path, int axis) const;
    static QString diff_tab_title(const QString& file_name, int axis);

private:
    bool ask(const QString& title, const QString& text);
    // One provider call on `path`, then its diff tabs and the panel.
    void path_command(int (*entry)(const char*), const QString& path);
    void show(const QString& text, int timeout_ms = kMessageMs);
    void on_paths_finished(int op, const QStringList& paths, const QVector<int>& results);
    void retitle(DiffView* tab);
    QList<DiffView*> diff_tabs() const;

    editor::PluginManager& plugins_;
    WindowTabs& tabs_;
    SourceControlBinding& binding_;
    Question ask_;
};

}  // namespace zun_app
