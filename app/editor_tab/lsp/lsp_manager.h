// The host side of a window's language-server session: which documents are
// open and what they hold, and the server's diagnostics as a signal on the
// GUI thread.
//
// Stand-in: no session is ever started yet (`running` stays false, the
// notices send nothing); the language-server issue fills it in place.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class LspManager : public QObject {
    Q_OBJECT

public:
    explicit LspManager(QObject* parent = nullptr) : QObject(parent) {}

    // Whether a session runs. Stand-in: never.
    bool running() const { return false; }
    bool handles(const QString&) const { return false; }
    void start(editor::PluginManager&, const QString&, const QString&, const QString&) {}
    void stop() {}
    void document_opened(const QString&, const QString&) {}
    void document_changed(const QString&, const QString&) {}
    void document_closed(const QString&) {}

signals:
    void diagnosticsReady(const QString& path, const std::vector<EditorDiagnostic>& diags);
};

}  // namespace zun_app
