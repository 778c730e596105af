#include "app/editor_tab/preview/web_preview_host.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>

#include <cstdio>

namespace zun_app {

namespace {

// Tried in this order; the first file that exists decides.
constexpr const char* kSuffixes[] = {".dll", ".dylib", ".so"};

// The path as one line of plain text: control bytes (a line break, a
// terminal escape) are written as \xNN so that no name can forge or colour a
// log line.
QByteArray printable_path(const QString& path) {
    QByteArray out;
    for (const char c : path.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

void warn_missing(const char* name, const QDir& directory, const char* consequence) {
    std::fprintf(stderr, "[WARN][WebPreviewHost] Missing %s in %s — %s\n", name,
                 printable_path(directory.absolutePath()).constData(), consequence);
}

// The loaders of bound plug-ins: kept, never unloaded or deleted, until the
// process ends.
QList<QPluginLoader*>& kept_loaders() {
    static auto* loaders = new QList<QPluginLoader*>;  // never destroyed, like the loaders
    return *loaders;
}

// The plug-in `base_name` of `directory` cast to `iid`, its loader kept
// loaded for good and its metadata appended; null when missing, unloadable or
// of another interface (then unloaded).
void* bind_plugin(const QDir& directory, const char* base_name, const char* iid, QList<QJsonObject>& metadata) {
    for (const char* suffix : kSuffixes) {
        const QString candidate = directory.filePath(QLatin1String(base_name) + QLatin1String(suffix));
        if (!QFile::exists(candidate)) continue;
        auto* loader = new QPluginLoader(candidate);
        if (QObject* instance = loader->instance()) {
            if (void* bound = instance->qt_metacast(iid)) {
                kept_loaders().append(loader);
                metadata.append(loader->metaData().value(QLatin1String("MetaData")).toObject());
                return bound;
            }
        }
        loader->unload();
        delete loader;
        return nullptr;
    }
    return nullptr;
}

}  // namespace

bool WebPreviewHost::load(const QString& directory) {
    if (markdown_provider != nullptr || html_provider != nullptr) return true;
    const QDir dir(directory);
    auto* renderer = static_cast<IPagepainter*>(bind_plugin(dir, "pagepaint", ZUN_IPAGEPAINTER_IID, metadata));
    if (renderer == nullptr) {
        warn_missing("pagepaint", dir, "Markdown preview falls back to plain text, HTML preview is off");
        return false;
    }
    if (auto* markdown = static_cast<IMarkdownPreviewProvider*>(
            bind_plugin(dir, "diagram_preview", ZUN_IMARKDOWN_PREVIEW_PROVIDER_IID, metadata))) {
        markdown->set_pagepainter(renderer);
        markdown_provider = markdown;
    } else {
        warn_missing("diagram_preview", dir, "Markdown preview falls back to plain text (no mermaid diagrams)");
    }
    if (auto* html = static_cast<IHtmlViewerProvider*>(
            bind_plugin(dir, "html_viewer", ZUN_IHTML_VIEWER_PROVIDER_IID, metadata))) {
        html->set_pagepainter(renderer);
        html_provider = html;
    } else {
        warn_missing("html_viewer", dir, "HTML preview is off");
    }
    return markdown_provider != nullptr || html_provider != nullptr;
}

}  // namespace zun_app
