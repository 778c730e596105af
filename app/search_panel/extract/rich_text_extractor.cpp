#include "app/search_panel/extract/rich_text_extractor.h"

#include <QFile>

#include <cstring>
#include <optional>
#include <string>

#include "app/plugin_host/plugin_call_guard.h"
#include "app/plugin_host/rich_result_text.h"
#include "app/search_panel/extract/extraction_journal.h"
#include "app/search_panel/extract/html_search_text.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/plugins/plugin_text.h"

namespace zun_app {
namespace {

const editor::LoadedPlugin* reader_for(const editor::PluginManager& plugins, const std::filesystem::path& path) {
    const QByteArray extension = ext_lower(path).toUtf8();
    if (extension.isEmpty()) return nullptr;
    return plugins.find_rich_reader(std::string_view(extension.constData(), size_t(extension.size())));
}

struct ReadText {
    bool html = false;
    QString text;
};

// One rich_read call under the plug-in's turn, the document named in the
// journal while the plug-in has it; nothing on a cancel or a failure code.
std::optional<ReadText> read_document(const editor::LoadedPlugin& reader, const std::filesystem::path& path,
                                      std::string_view bytes, const std::function<bool()>& cancel,
                                      ExtractionJournal& journal) {
    const std::optional<editor::FileIdentity> identity = ExtractionJournal::identity_of(path.native());
    if (identity && journal.keeps_out(*identity)) return std::nullopt;

    const PluginCallGuard turn(reader, cancel);
    if (!turn || (cancel && cancel())) return std::nullopt;
    EditorRichResult result;
    std::memset(&result, 0, sizeof result);
    int code = EDITOR_ERR_FAILED;
    {
        const ExtractionJournal::Entry listed =
            journal.begin(identity ? *identity : editor::FileIdentity{path.native(), bytes.size(), 0});
        code = reader.info->rich_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &result);
    }
    // A failed call hands nothing over, so there is nothing to release.
    if (code != EDITOR_OK) return std::nullopt;
    const RichResultText read = rich_result_text(result);
    std::optional<ReadText> text;
    if (read.refusal == RichResultText::Refusal::None)
        text = ReadText{read.html, QString::fromUtf8(read.text.data(), qsizetype(read.text.size()))};
    if (result.free_result != nullptr) result.free_result(&result);
    return text;
}

}  // namespace

QString ext_lower(const std::filesystem::path& path) {
    const std::string extension = path.filename().extension().native();
    if (extension.size() < 2) return {};
    return QFile::decodeName(QByteArray::fromStdString(extension.substr(1))).toLower();
}

editor::TextExtractor make_rich_text_extractor(editor::PluginManager& plugins) {
    return make_rich_text_extractor(plugins, ExtractionJournal::instance());
}

editor::TextExtractor make_rich_text_extractor(editor::PluginManager& plugins, ExtractionJournal& journal) {
    editor::TextExtractor extractor;
    extractor.is_rich = [&plugins](const std::filesystem::path& path) { return reader_for(plugins, path) != nullptr; };
    extractor.extract = [&plugins, &journal](const std::filesystem::path& path, std::string_view bytes,
                                             const std::function<bool()>& cancel) -> std::optional<std::string> {
        const editor::LoadedPlugin* reader = reader_for(plugins, path);
        if (reader == nullptr || reader->info == nullptr || reader->info->rich_read == nullptr) return std::nullopt;
        std::optional<ReadText> read = read_document(*reader, path, bytes, cancel, journal);
        if (!read) return std::nullopt;
        const QString text = (read->html ? html_to_search_text(read->text) : read->text).trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text.toUtf8().toStdString();
    };
    return extractor;
}

QStringList rich_reader_patterns(const editor::PluginManager& plugins) {
    QStringList patterns;
    for (const editor::LoadedPlugin& plugin : plugins.plugins()) {
        const EditorPluginInfo* info = plugin.info;
        if (info == nullptr || (info->capabilities & EDITOR_CAP_RICH_READER) == 0) continue;
        if (info->id != nullptr && !plugins.is_enabled(editor::descriptor_text(info->id))) continue;
        for (const char* const* list : {info->rich_extensions, info->supported_extensions}) {
            for (size_t i = 0; list != nullptr && list[i] != nullptr && i < editor::kMaxDescriptorListEntries; ++i) {
                const std::string_view entry = editor::descriptor_text(list[i]);
                if (entry.empty()) continue;
                const QString pattern =
                    QStringLiteral("*.") + QString::fromUtf8(entry.data(), qsizetype(entry.size())).toLower();
                if (!patterns.contains(pattern)) patterns.append(pattern);
            }
        }
    }
    return patterns;
}

}  // namespace zun_app
