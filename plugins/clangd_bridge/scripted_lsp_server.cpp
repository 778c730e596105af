// A language server for the bridge's tests: it writes every body it reads as
// one line to a log file (after the lines "pid <n>" and "args <arguments>")
// and answers as its environment says (the bridge starts it with the
// arguments a language server gets, so the script travels apart):
//   SCRIPTED_LSP_LOG                where the bodies go (required)
//   SCRIPTED_LSP_OPTIONS            words, separated by commas:
//     hold-init          answer initialize only after SIGUSR1
//     error-init         answer initialize with an error
//     never-reply        answer nothing (exit still ends it)
//     report-on-shutdown a report for SCRIPTED_LSP_REPORT_PATH with the
//                        shutdown answer
//     report-with-init   a report for SCRIPTED_LSP_REPORT_PATH in the same
//                        write as the initialize answer
//   SCRIPTED_LSP_STDERR_BYTES      bytes written to standard error per message
// Every didOpen and didChange gets a report for its document: one error from
// 0:0 to 0:1, or none when the text holds "FIXED".
#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <QByteArrayList>

namespace {

volatile sig_atomic_t g_released = 0;

void on_release(int) { g_released = 1; }

void write_all(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(1, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += wrote;
    }
}

QByteArray framed(const QJsonObject& object) {
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray report(const QString& uri, bool with_error) {
    QJsonArray diagnostics;
    if (with_error) {
        const QJsonObject range{{"start", QJsonObject{{"line", 0}, {"character", 0}}},
                                {"end", QJsonObject{{"line", 0}, {"character", 1}}}};
        diagnostics.append(QJsonObject{{"range", range}, {"severity", 1}, {"message", "scripted"}});
    }
    return framed(QJsonObject{{"jsonrpc", "2.0"},
                              {"method", "textDocument/publishDiagnostics"},
                              {"params", QJsonObject{{"uri", uri}, {"diagnostics", diagnostics}}}});
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArrayList options = qgetenv("SCRIPTED_LSP_OPTIONS").split(',');
    const bool hold_init = options.contains("hold-init");
    const bool error_init = options.contains("error-init");
    const bool never_reply = options.contains("never-reply");
    const bool report_on_shutdown = options.contains("report-on-shutdown");
    const bool report_with_init = options.contains("report-with-init");
    const QString report_path = QString::fromUtf8(qgetenv("SCRIPTED_LSP_REPORT_PATH"));
    const long stderr_bytes = qgetenv("SCRIPTED_LSP_STDERR_BYTES").toLong();
    QFile log(QString::fromUtf8(qgetenv("SCRIPTED_LSP_LOG")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return 2;
    QByteArray args = "args";
    for (int i = 1; i < argc; ++i) args += QByteArray(" ") + argv[i];
    log.write("pid " + QByteArray::number(::getpid()) + "\n" + args + "\n");
    const QString report_uri = QUrl::fromLocalFile(report_path).toString(QUrl::FullyEncoded);

    struct sigaction action {};
    action.sa_handler = on_release;  // no SA_RESTART: a held read returns to look at the flag
    ::sigaction(SIGUSR1, &action, nullptr);

    QByteArray buffer;
    bool init_pending = false;
    int init_id = 0;
    char chunk[65536];
    for (;;) {
        if (init_pending && g_released) {
            write_all(framed(QJsonObject{{"jsonrpc", "2.0"}, {"id", init_id}, {"result", QJsonObject{}}}));
            init_pending = false;
        }
        const qsizetype header_end = buffer.indexOf("\r\n\r\n");
        if (header_end >= 0) {
            const qsizetype field = buffer.indexOf("Content-Length:");
            const qsizetype length = buffer.mid(field + 15, header_end - field - 15).trimmed().toLongLong();
            if (buffer.size() >= header_end + 4 + length) {
                const QByteArray body = buffer.mid(header_end + 4, length);
                buffer.remove(0, header_end + 4 + length);
                log.write(body + "\n");
                if (stderr_bytes > 0) {
                    const std::string noise(static_cast<size_t>(stderr_bytes), 'v');
                    std::fwrite(noise.data(), 1, noise.size(), stderr);
                    std::fflush(stderr);
                }
                const QJsonObject message = QJsonDocument::fromJson(body).object();
                const QString method = message.value("method").toString();
                const QJsonValue id = message.value("id");
                if (method == "exit") return 0;
                if (never_reply) continue;
                if (method == "initialize") {
                    if (error_init) {
                        write_all(framed(QJsonObject{
                            {"jsonrpc", "2.0"},
                            {"id", id},
                            {"error", QJsonObject{{"code", -32603}, {"message", "scripted refusal"}}}}));
                    } else if (hold_init) {
                        init_pending = true;
                        init_id = id.toInt();
                    } else {
                        QByteArray answer = framed(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", QJsonObject{}}});
                        if (report_with_init) answer += report(report_uri, true);
                        write_all(answer);
                    }
                } else if (method == "shutdown") {
                    QByteArray answer = framed(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", QJsonValue::Null}});
                    if (report_on_shutdown) answer += report(report_uri, true);
                    write_all(answer);
                } else if (method == "textDocument/didOpen" || method == "textDocument/didChange") {
                    const QJsonObject params = message.value("params").toObject();
                    const QString uri = params.value("textDocument").toObject().value("uri").toString();
                    const QString text = method == "textDocument/didOpen"
                                             ? params.value("textDocument").toObject().value("text").toString()
                                             : params.value("contentChanges").toArray().at(0).toObject().value("text").toString();
                    write_all(report(uri, !text.contains("FIXED")));
                }
                continue;
            }
        }
        const ssize_t got = ::read(0, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        buffer.append(chunk, got);
    }
}
