#include "lsp_server.h"

#include <QUrl>

#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "lsp_diagnostics.h"

namespace lsp {

QString uri_of(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
}

std::string path_of(const std::string& uri) {
    return QUrl(QString::fromStdString(uri)).toLocalFile().toStdString();
}

void warn(const std::string& text) { std::fprintf(stderr, "[WARN][lsp] %s\n", text.c_str()); }

}  // namespace lsp

EditorLspServer::EditorLspServer(EditorDiagnosticSink sink, void* user)
    : reader_([](const std::string& text) { lsp::warn(text); }), sink_(sink), user_(user) {
    // The server's own log would otherwise pile up in the process object.
    process_.setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { on_stdout(); });
    QObject::connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed)
            give_up("the language server " + process_.program().toStdString() + ": " +
                    process_.errorString().toStdString());
    });
    QObject::connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
        give_up("the language server ended with code " + std::to_string(code));
    });
}

EditorLspServer::~EditorLspServer() {
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

void EditorLspServer::start(const QString& command, const QStringList& arguments, const QString& root_uri) {
    process_.start(command, arguments, QIODevice::ReadWrite);
    send(lsp::build_initialize(next_id_++, root_uri));
}

void EditorLspServer::stop(int wait_ms) {
    sink_ = nullptr;
    process_.disconnect(this);
    if (process_.state() == QProcess::Running) {
        send(lsp::build_shutdown(next_id_++));
        send(lsp::build_exit());
        process_.closeWriteChannel();
        if (!process_.waitForFinished(wait_ms)) {
            process_.kill();
            process_.waitForFinished(1000);
        }
    } else if (process_.state() == QProcess::Starting) {
        process_.kill();
        process_.waitForFinished(1000);
    }
    queue_.clear();
}

void EditorLspServer::give_up(const std::string& why) {
    if (dead_) return;
    dead_ = true;
    if (!initialized_) {
        lsp::warn(why + "; " + std::to_string(queue_.size()) + " held messages dropped");
    } else {
        lsp::warn(why);
    }
    queue_.clear();
}

void EditorLspServer::send(const QByteArray& body) {
    if (process_.state() == QProcess::NotRunning) return;  // nowhere to write: dropped
    process_.write(lsp::frame(body));
}

void EditorLspServer::send_or_queue(const QByteArray& body, const std::string& path, bool is_change) {
    if (initialized_) {
        send(body);
        return;
    }
    if (dead_) return;
    if (is_change) {
        for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
            if (it->path != path) continue;
            if (it->is_change) {
                it->body = body;
                return;
            }
            break;
        }
    }
    queue_.push_back({body, path, is_change});
}

void EditorLspServer::handle_message(const QByteArray& body) {
    const lsp::Incoming message = messages_.read(body);
    if (!initialized_ && !dead_ && message.id == 1 && !message.has_method) {
        if (!message.has_result) {
            give_up("the language server refused to initialize: " + message.error);
            return;
        }
        initialized_ = true;
        send(lsp::build_initialized());
        for (const Queued& held : queue_) send(held.body);
        queue_.clear();
        return;
    }
    if (sink_ != nullptr && message.report.is_report) deliver(message.report);
}

void EditorLspServer::deliver(const lsp::PublishDiagnostics& report) {
    const std::string path = lsp::path_of(report.uri);
    const auto found = documents_.find(path);
    const bool known = found != documents_.end();
    const std::vector<EditorDiagnostic> records =
        lsp::convert_report(report, known ? std::string_view(found->second.text) : std::string_view());
    const std::string& shown = known && !found->second.host_path.empty() ? found->second.host_path : path;
    sink_(user_, shown.c_str(), records.empty() ? nullptr : records.data(), records.size());
}

void EditorLspServer::on_stdout() {
    reader_.append(process_.readAllStandardOutput());
    while (auto body = reader_.next()) handle_message(*body);
}

void EditorLspServer::did_open(const std::string& path, const QString& language_id, std::string text) {
    const QString uri = lsp::uri_of(path);
    const std::string key = lsp::path_of(uri.toStdString());
    Document& document = documents_[key];
    document.text = std::move(text);
    document.version = 1;
    document.host_path = path;
    send_or_queue(lsp::build_did_open(uri, language_id, 1, QString::fromUtf8(document.text)), key);
}

void EditorLspServer::did_change(const std::string& path, std::string text) {
    const QString uri = lsp::uri_of(path);
    const std::string key = lsp::path_of(uri.toStdString());
    Document& document = documents_[key];
    if (document.version == 0) document.version = 2;
    else if (document.version < std::numeric_limits<int>::max()) ++document.version;
    document.text = std::move(text);
    if (dead_) return;  // nothing would be written or held
    send_or_queue(lsp::build_did_change(uri, document.version, QString::fromUtf8(document.text)), key, true);
}

void EditorLspServer::did_close(const std::string& path) {
    const QString uri = lsp::uri_of(path);
    const std::string key = lsp::path_of(uri.toStdString());
    documents_.erase(key);
    send_or_queue(lsp::build_did_close(uri), key);
}
