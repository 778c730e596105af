#include "app/settings_themes/settings/settings_catalogue.h"

#include <iterator>
#include <utility>

namespace zun_app::settings {

QHash<QString, QVariant> default_settings() {
    const auto s = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
    const auto b = [](bool value) { return QVariant(value); };
    const auto i = [](int value) { return QVariant(value); };
    const auto d = [](double value) { return QVariant(value); };

    const std::pair<const char*, QVariant> table[] = {
        {"settings/appearance/density", s("comfortable")},
        {"settings/appearance/accent", s("#4c8dff")},
        {"settings/appearance/language", s("en")},
        {"settings/font/editorFamily", s("Menlo, Consolas, monospace")},
        {"settings/font/editorSize", i(11)},
        {"settings/font/editorLineHeight", d(1.5)},
        {"settings/font/uiFamily", s("system-ui")},
        {"settings/font/uiSize", i(13)},
        {"settings/font/panelFamily", s("system-ui")},
        {"settings/font/panelSize", i(12)},
        {"settings/editor/lineNumbers", b(true)},
        {"settings/editor/currentLine", b(true)},
        {"settings/editor/wordWrap", b(false)},
        {"settings/editor/whitespace", s("selection")},
        {"settings/editor/wrapIndent", s("none")},
        {"settings/editor/foldMarkers", b(true)},
        {"settings/editor/caretWidth", i(2)},
        {"settings/editor/eolMarkers", b(false)},
        {"settings/editor/ligatures", b(true)},
        {"settings/editor/cellGrid", b(true)},
        {"settings/indent/autoDetect", b(true)},
        {"settings/indent/type", s("spaces")},
        {"settings/indent/width", i(4)},
        {"settings/indent/autoIndent", b(true)},
        {"settings/file/encoding", s("utf-8")},
        {"settings/file/eol", s("lf")},
        {"settings/file/bigFileMiB", i(16)},
        {"settings/session/restoreTabs", b(true)},
        {"settings/session/keepUnsaved", b(true)},
        {"settings/file/recentFilesMax", i(5)},
        {"settings/file/indexCache", b(true)},
        {"settings/file/watchExternalChanges", b(true)},
        {"settings/autosave/enabled", b(false)},
        {"settings/autosave/intervalSec", i(30)},
        {"settings/search/caseSensitive", b(false)},
        {"settings/search/wholeWord", b(false)},
        {"settings/search/regex", b(false)},
        {"settings/search/wrap", b(true)},
        {"settings/search/highlight", b(true)},
        {"settings/search/persistHistory", b(false)},
        {"settings/search/autoScope", b(false)},
        {"settings/search/useGitignore", b(true)},
        {"settings/search/showFragment", b(false)},
        {"settings/search/autoDefenderExclude", b(false)},
        {"settings/reading/pageWidth", i(680)},
        {"settings/reading/zoomPct", i(100)},
        {"settings/reading/colorPreset", s("theme")},
        {"settings/lsp/enabled", b(false)},
        {"settings/lsp/clangdPath", s("clangd")},
        {"settings/updates/auto", b(true)},
        {"settings/updates/interval", s("week")},
    };

    QHash<QString, QVariant> defaults;
    defaults.reserve(static_cast<qsizetype>(std::size(table)));
    for (const auto& [key, value] : table) defaults.insert(QString::fromLatin1(key), value);
    return defaults;
}

}  // namespace zun_app::settings
