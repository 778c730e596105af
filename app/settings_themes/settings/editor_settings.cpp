#include "app/settings_themes/settings/editor_settings.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <string_view>

#include "app/settings_themes/settings/settings_store.h"

namespace zun_app {

namespace {

QVariant read(const char* key) { return SettingsStore::instance().value(QString::fromLatin1(key)); }

bool read_bool(const char* key) { return read(key).toBool(); }

QString read_string(const char* key) { return read(key).toString(); }

// The keys whose change alters how text is shown, laid out or indented.
constexpr std::array<std::string_view, 13> kNotifyingKeys = {
    // display
    "settings/editor/lineNumbers",
    "settings/editor/currentLine",
    "settings/editor/foldMarkers",
    "settings/editor/eolMarkers",
    "settings/editor/whitespace",
    "settings/editor/caretWidth",
    // layout
    "settings/editor/wordWrap",
    "settings/editor/wrapIndent",
    "settings/editor/ligatures",
    "settings/editor/cellGrid",
    // indentation
    "settings/indent/autoDetect",
    "settings/indent/type",
    "settings/indent/width",
};

}  // namespace

EditorSettings& EditorSettings::instance() {
    static EditorSettings settings;
    return settings;
}

EditorSettings::EditorSettings() {
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, &EditorSettings::on_setting_changed);
}

bool EditorSettings::lineNumbersVisible() const { return read_bool("settings/editor/lineNumbers"); }
bool EditorSettings::currentLineVisible() const { return read_bool("settings/editor/currentLine"); }
bool EditorSettings::foldMarkersVisible() const { return read_bool("settings/editor/foldMarkers"); }
bool EditorSettings::eolMarkersVisible() const { return read_bool("settings/editor/eolMarkers"); }
bool EditorSettings::wordWrapEnabled() const { return read_bool("settings/editor/wordWrap"); }
bool EditorSettings::ligatures() const { return read_bool("settings/editor/ligatures"); }
bool EditorSettings::cellGrid() const { return read_bool("settings/editor/cellGrid"); }
bool EditorSettings::indexCacheEnabled() const { return read_bool("settings/file/indexCache"); }
bool EditorSettings::watchExternalChangesEnabled() const { return read_bool("settings/file/watchExternalChanges"); }
bool EditorSettings::indentAutoDetect() const { return read_bool("settings/indent/autoDetect"); }

EditorSettings::WhitespaceMode EditorSettings::whitespaceMode() const {
    const QString mode = read_string("settings/editor/whitespace");
    if (mode == QLatin1String("none")) return WhitespaceMode::None;
    if (mode == QLatin1String("all")) return WhitespaceMode::All;
    return WhitespaceMode::Selection;
}

editor::layout::WrapIndentMode EditorSettings::wrapIndentMode() const {
    const QByteArray name = read_string("settings/editor/wrapIndent").toUtf8();
    return editor::layout::wrap_indent_mode_from_name(std::string_view(name.constData(), size_t(name.size())));
}

int EditorSettings::caretWidth() const { return std::clamp(read("settings/editor/caretWidth").toInt(), 1, 4); }

EditorSettings::IndentType EditorSettings::indentType() const {
    return read_string("settings/indent/type") == QLatin1String("tabs") ? IndentType::Tabs : IndentType::Spaces;
}

int EditorSettings::indentWidth() const {
    const int width = read("settings/indent/width").toInt();
    if (width < 1) return 4;
    return std::min(width, kMaxIndentWidth);
}

editor::encoding::TextEncoding EditorSettings::newDocumentEncoding() const {
    const char* key = "settings/file/encoding";
    const QByteArray stored = read_string(key).toUtf8();
    if (auto encoding = editor::encoding::from_setting_value(std::string_view(stored.constData(), size_t(stored.size()))))
        return *encoding;
    qWarning("settings: unknown %s value \"%s\" - using utf-8", key, stored.constData());
    return editor::encoding::TextEncoding::Utf8;
}

void EditorSettings::on_setting_changed(const QString& key) {
    const QByteArray latin = key.toUtf8();
    const std::string_view name(latin.constData(), size_t(latin.size()));
    if (std::find(kNotifyingKeys.begin(), kNotifyingKeys.end(), name) != kNotifyingKeys.end()) emit changed();
}

}  // namespace zun_app
