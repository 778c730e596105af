// One running language server: the child process, what it wrote and has not
// been read, the documents the host told it about, and the messages held
// back until it has answered the initialize request.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

#include "editor_plugin_api.h"
#include "lsp_diagnostics.h"
#include "lsp_wire.h"

struct EditorLspServer : public QObject {
public:
    EditorLspServer(EditorDiagnosticSink sink, void* user);
    ~EditorLspServer() override;

    // Starts `command` with `arguments` and sends the initialize request.
    void start(const QString& command, const QStringList& arguments, const QString& root_uri);
    // Shutdown and exit written at once, a wait of at most `wait_ms`, a
    // kill when the process still runs; no callback is made from here on.
    void stop(int wait_ms);

    void did_open(const std::string& path, const QString& language_id, std::string text);
    void did_change(const std::string& path, std::string text);
    void did_close(const std::string& path);

    // Frames `body` and writes it at once.
    void send(const QByteArray& body);
    // Sends `body` once the server is initialized; until then it waits in
    // the queue (a change replacing the change queued last for the same
    // document, so a server that never answers costs one text per document).
    void send_or_queue(const QByteArray& body, const std::string& path = {}, bool is_change = false);
    void handle_message(const QByteArray& body);
    void on_stdout();

    bool initialized() const { return initialized_; }
    bool dead() const { return dead_; }
    size_t queued() const { return queue_.size(); }
    QProcess& process() { return process_; }

private:
    struct Queued {
        QByteArray body;
        std::string path;
        bool is_change = false;
    };
    struct Document {
        std::string text;       // byte for byte what the host sent last
        int version = 0;        // the last version sent
        std::string host_path;  // the path as the open gave it; empty for a document never opened
    };

    void give_up(const std::string& why);
    void deliver(const lsp::PublishDiagnostics& report);

    QProcess process_;
    lsp::FrameReader reader_;
    lsp::MessageReader messages_;
    EditorDiagnosticSink sink_;
    void* user_;
    bool initialized_ = false;
    bool dead_ = false;  // failed to start, exited or refused to initialize: nothing more is queued
    int next_id_ = 1;
    std::deque<Queued> queue_;
    // Keyed by the local path of the URI sent, the form the server's URIs are
    // read back to.
    std::unordered_map<std::string, Document> documents_;
};

namespace lsp {

// The URI a path is sent under: a file URL, fully percent-encoded.
QString uri_of(const std::string& path);
// The local path of a URI the server sent.
std::string path_of(const std::string& uri);
// Prints "[WARN][lsp] <text>" on standard error, as the host's log does.
void warn(const std::string& text);

}  // namespace lsp
