// The plug-in's entries: C and C++ files get the errors and warnings of the
// clangd language server, started as a child process per workspace root.
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <QString>
#include <QStringList>

#include "editor_plugin_api.h"
#include "lsp_server.h"

namespace {

// Texts above this are not sent: the host sends only documents it holds
// whole, and a server would not answer for a larger one in useful time.
constexpr size_t kMaxText = size_t{256} << 20;

// The text the host passed: `len` bytes, or up to its NUL when `len` is a
// negative 32-bit number widened with its sign (callers that pass -1);
// nothing when it is over the limit.
std::optional<std::string> text_of(const char* text, size_t len) {
    if (text == nullptr) return std::string();
    constexpr size_t kSignExtended = ~size_t{0} << 31;  // every size_t whose low 32 bits read negative, widened
    if (len >= kSignExtended) {
        const size_t measured = ::strnlen(text, kMaxText + 1);
        if (measured > kMaxText) {
            lsp::warn("a document without its length runs past 256 MiB; not sent");
            return std::nullopt;
        }
        return std::string(text, measured);
    }
    if (len > kMaxText) {
        lsp::warn("a document of " + std::to_string(len) + " bytes is over 256 MiB; not sent");
        return std::nullopt;
    }
    return std::string(text, len);
}

EditorLspServer* clangd_start(const EditorLspConfig* config, EditorDiagnosticSink sink, void* user) {
    if (config == nullptr || config->command == nullptr) return nullptr;
    auto* server = new EditorLspServer(sink, user);
    QStringList arguments;
    if (config->compile_commands_dir != nullptr && config->compile_commands_dir[0] != '\0')
        arguments << QStringLiteral("--compile-commands-dir=%1").arg(QString::fromUtf8(config->compile_commands_dir));
    const QString root_uri =
        config->root != nullptr && config->root[0] != '\0' ? lsp::uri_of(config->root) : QString();
    server->start(QString::fromUtf8(config->command), arguments, root_uri);
    return server;
}

void clangd_stop(EditorLspServer* server) {
    if (server == nullptr) return;
    server->stop(1000);
    delete server;  // before the host may unload this file
}

int clangd_handles_ext(EditorLspServer*, const char* ext) {
    if (ext == nullptr) return 0;
    static constexpr const char* kExtensions[] = {"c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx", "inl", "ipp"};
    for (const char* known : kExtensions)
        if (std::strcmp(ext, known) == 0) return 1;
    return 0;
}

void clangd_did_open(EditorLspServer* server, const char* path, const char* language, const char* text, size_t len) {
    if (server == nullptr || path == nullptr) return;
    auto bytes = text_of(text, len);
    if (!bytes) return;
    server->did_open(path, language == nullptr ? QString() : QString::fromUtf8(language), std::move(*bytes));
}

void clangd_did_change(EditorLspServer* server, const char* path, const char* text, size_t len) {
    if (server == nullptr || path == nullptr) return;
    auto bytes = text_of(text, len);
    if (!bytes) return;
    server->did_change(path, std::move(*bytes));
}

void clangd_did_close(EditorLspServer* server, const char* path) {
    if (server == nullptr || path == nullptr) return;
    server->did_close(path);
}

constexpr EditorPluginInfo make_info() {
    EditorPluginInfo info{};  // every entry this plug-in does not offer stays null
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = "com.editor.lsp.clangd";
    info.name = "clangd LSP diagnostics";
    info.capabilities = EDITOR_CAP_LSP;
    info.lsp_start = clangd_start;
    info.lsp_stop = clangd_stop;
    info.lsp_handles_ext = clangd_handles_ext;
    info.lsp_did_open = clangd_did_open;
    info.lsp_did_change = clangd_did_change;
    info.lsp_did_close = clangd_did_close;
    return info;
}

constexpr EditorPluginInfo kInfo = make_info();

}  // namespace

extern "C" EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) { return &kInfo; }
