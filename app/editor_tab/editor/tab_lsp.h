// The text editor tab's side of the language-server session: the
// diagnostics it shows, the announcement of its document when it is opened,
// changed and closed, and the coalescing of change notices. The document's
// text is built for the server only when the window says a server takes the
// file, and never for a large document.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

class QTimer;

namespace zun_app {

class EditorWidget;

class TabLsp {
public:
    // Answers whether a language server runs that takes the file at `path`.
    using Wanted = std::function<bool(const QString& path)>;

    explicit TabLsp(EditorWidget& tab);

    void set_wanted(Wanted wanted) { wanted_ = std::move(wanted); }
    void set_diagnostics(std::vector<EditorDiagnostic> diagnostics);
    const std::vector<EditorDiagnostic>& diagnostics() const { return diagnostics_; }
    // Announces the whole document again (an open notice).
    void resync();
    // Restarts the change-sync timer.
    void schedule_sync();
    // A new document replaced the one at `previous_path` (empty: none).
    void on_document_installed(const QString& previous_path);
    // The tab goes: the server forgets its document.
    void on_tab_closed();

private:
    bool takes_text() const;
    QString text() const;
    void run_change_sync();

    EditorWidget& tab_;
    QTimer* timer_ = nullptr;  // a child of the tab
    Wanted wanted_;
    std::vector<EditorDiagnostic> diagnostics_;
};

}  // namespace zun_app
