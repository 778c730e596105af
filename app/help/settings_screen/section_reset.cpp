#include "app/help/settings_screen/section_reset.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "app/search_panel/rules/search_rule_files.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "editor/io/atomic_file_writer.h"

namespace zun_app {

QStringList section_keys(const QString& category) {
    static const QHash<QString, QStringList> keys = {
        {QStringLiteral("appearance"),
         {"settings/appearance/density", "settings/appearance/accent", "settings/appearance/language"}},
        {QStringLiteral("fonts"),
         {"settings/font/editorFamily", "settings/font/editorSize", "settings/font/editorLineHeight",
          "settings/font/uiFamily", "settings/font/uiSize", "settings/font/panelFamily", "settings/font/panelSize"}},
        {QStringLiteral("editor"),
         {"settings/editor/lineNumbers", "settings/editor/currentLine", "settings/editor/wordWrap",
          "settings/editor/whitespace", "settings/editor/eolMarkers", "settings/editor/foldMarkers",
          "settings/editor/caretWidth", "settings/editor/cellGrid"}},
        {QStringLiteral("indent"),
         {"settings/indent/autoDetect", "settings/indent/type", "settings/indent/width",
          "settings/indent/autoIndent"}},
        {QStringLiteral("files"),
         {"settings/file/encoding", "settings/file/eol", "settings/file/bigFileMiB", "settings/file/recentFilesMax",
          "settings/session/restoreTabs", "settings/session/keepUnsaved", "settings/autosave/enabled",
          "settings/autosave/intervalSec", "settings/file/indexCache", "settings/file/watchExternalChanges"}},
        {QStringLiteral("search"),
         {"settings/search/caseSensitive", "settings/search/wholeWord", "settings/search/regex",
          "settings/search/wrap", "settings/search/highlight", "settings/search/persistHistory",
          "settings/search/autoScope", "settings/search/useGitignore", "settings/search/showFragment"}},
        {QStringLiteral("reading"),
         {"settings/reading/pageWidth", "settings/reading/zoomPct", "settings/reading/colorPreset"}},
        {QStringLiteral("updates"), {"settings/updates/auto", "settings/updates/interval"}},
    };
    return keys.value(category);
}

bool back_up_rule_file(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    editor::AtomicFileWriter writer;
    editor::AtomicFileWriter::Options options;
    options.replace_link = true;
    const std::filesystem::path backup(QFile::encodeName(path + QStringLiteral(".bak")).toStdString());
    if (writer.open(backup, options) && writer.write(std::string_view(bytes.constData(), bytes.size())) &&
        writer.commit())
        return true;
    qWarning("settings: could not back up %s: %s", qUtf8Printable(path), writer.failure_message().c_str());
    return false;
}

void reset_section(const QString& category, QWidget* page) {
    if (page != nullptr) {
        if (auto* blocks = page->findChild<SearchRulesBlocks*>()) blocks->discard_pending();
    }
    SettingsStore& store = SettingsStore::instance();
    for (const QString& key : section_keys(category)) store.reset_key(key);

    if (category == QLatin1String("appearance")) {
        ThemeManager::instance().setDirection(ThemeDirection::Slate);
        ThemeManager::instance().setMode(ThemeMode::Dark);
    } else if (category == QLatin1String("search")) {
        // The rule files are the user's own text: each is kept as a backup
        // first, and one that cannot be saved is left in place.
        SearchRuleFiles& rules = SearchRuleFiles::instance();
        for (const RuleFile file : {RuleFile::Excludes, RuleFile::FileSets})
            if (back_up_rule_file(rules.path(file))) rules.reset_factory(file);
        rules.reload();
    }
}

}  // namespace zun_app
