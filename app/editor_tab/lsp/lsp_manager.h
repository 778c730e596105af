// The host side of a window's language-server session: which documents are
// open and what they hold, and the server's diagnostics as a signal on the
// GUI thread.
//
// One session at most: a start while one runs changes nothing. Every notice
// carries the whole text (converted to UTF-8 for the call only; no copy is
// kept). The plug-in may report diagnostics on any thread: the callback copies
// them into the manager's mailbox (under its lock) and posts a call to the
// manager, which emits `diagnosticsReady` only while the session that reported
// them is still alive. The mailbox's lock, not Qt's event queue, orders the
// copy before its delivery, so a thread checker sees the hand-over too.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace editor {
class PluginManager;
struct LoadedPlugin;
}  // namespace editor

namespace zun_app {

class LspManager : public QObject {
    Q_OBJECT

public:
    // The callback's user value; lives until the manager goes so that a
    // posted delivery still queued can read it.
    struct Session {
        LspManager* owner = nullptr;
        bool alive = true;  // read and written on the GUI thread only
    };

    explicit LspManager(QObject* parent = nullptr);
    ~LspManager() override;

    LspManager(const LspManager&) = delete;
    LspManager& operator=(const LspManager&) = delete;

    // Starts a session with the plug-in manager's language-server plug-in.
    void start(editor::PluginManager& plugins, const QString& command, const QString& compile_commands_dir,
               const QString& root);
    // Starts a session with `plugin` (nothing when null or when one runs).
    void start_with(const editor::LoadedPlugin* plugin, const QString& command, const QString& compile_commands_dir,
                    const QString& root);
    void stop();

    bool running() const { return server_ != nullptr; }
    // Whether the running session takes the file (by its lower-cased suffix).
    bool handles(const QString& path) const;

    void document_opened(const QString& path, const QString& text);
    // Goes out as an open when the path was not announced since the start.
    void document_changed(const QString& path, const QString& text);
    void document_closed(const QString& path);

    // The C callback handed to the plug-in.
    static void sink_trampoline(void* user, const char* path, const EditorDiagnostic* items, size_t count);

    // Paths announced as opened and not closed since.
    const QSet<QString>& open_documents() const { return open_documents_; }

signals:
    void diagnosticsReady(const QString& path, const std::vector<EditorDiagnostic>& diags);

private:
    // One report of the plug-in, waiting in the mailbox.
    struct Posted {
        Session* session = nullptr;
        QString path;
        std::vector<EditorDiagnostic> diags;
    };

    // Emptied by the call each report posts; later calls may find nothing.
    Q_INVOKABLE void deliver_posted();
    void send_open(const QString& path, const QString& text);

    std::mutex posted_mutex_;
    std::vector<Posted> posted_;

    const EditorPluginInfo* descriptor_ = nullptr;
    EditorLspServer* server_ = nullptr;
    QSet<QString> open_documents_;
    std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace zun_app
