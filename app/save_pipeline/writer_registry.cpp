#include "app/save_pipeline/writer_registry.h"

#include <array>

#include "editor/plugins/plugin_text.h"

namespace zun_app {

namespace {

// Formats that are rich whether or not a plug-in for them is loaded.
constexpr std::array<std::string_view, 7> kKnownRichExtensions = {"rtf", "epub", "fb2", "pdf", "docx", "doc", "odt"};

constexpr uint32_t kRichCapabilities = EDITOR_CAP_RICH_READER | EDITOR_CAP_RICH_WRITER;

}  // namespace

bool WriterRegistry::is_rich_extension(std::string_view extension) const {
    for (std::string_view known : kKnownRichExtensions) {
        if (extension == known) return true;
    }
    // The same lists the rich finders search, of every loaded plug-in,
    // enabled or not: switching a plug-in off does not make its format plain.
    for (const editor::LoadedPlugin& plugin : plugins_.plugins()) {
        const EditorPluginInfo* info = plugin.info;
        if (info == nullptr || (info->capabilities & kRichCapabilities) == 0) continue;
        if (editor::list_contains(info->rich_extensions, extension) ||
            editor::list_contains(info->supported_extensions, extension)) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<IDocumentWriter> WriterRegistry::find(std::string_view extension, SourceKind kind,
                                                      std::string* refusal) const {
    if (kind == SourceKind::Rich) {
        if (const editor::LoadedPlugin* plugin = plugins_.find_rich_writer(extension)) {
            return std::make_unique<RichPluginWriter>(plugin, std::string(extension));
        }
        if (is_rich_extension(extension)) {
            if (refusal) {
                *refusal = "no enabled plug-in writes ." + std::string(extension) +
                           " documents; saving it as plain text would lose its formatting";
            }
            return nullptr;
        }
        return std::make_unique<PlainTextFromQDocWriter>();
    }
    if (const editor::LoadedPlugin* plugin = plugins_.find_format_writer(extension)) {
        return std::make_unique<PluginTextWriter>(plugin);
    }
    if (const editor::LoadedPlugin* plugin = plugins_.find_rich_writer(extension)) {
        return std::make_unique<PlainToRichWriter>(plugin, std::string(extension));
    }
    return std::make_unique<PlainTextWriter>();
}

}  // namespace zun_app
