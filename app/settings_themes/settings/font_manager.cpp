#include "app/settings_themes/settings/font_manager.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/settings_themes/settings/settings_store.h"

namespace zun_app {

namespace {

QVariant read(const char* key) { return SettingsStore::instance().value(QString::fromLatin1(key)); }

// The fonts built so far, by family setting, size and pitch: building one asks the
// font configuration about every family named, which costs more than a tab's
// other settings together, and every new text tab asks for the editor font.
struct BuiltFont {
    QString families;
    int size = 0;
    bool monospace = false;
    QFont font;
};
std::vector<BuiltFont>& built_fonts() {
    static std::vector<BuiltFont> fonts;
    return fonts;
}

QFont font_from_keys(const char* family_key, const char* size_key, bool monospace) {
    const QString families = read(family_key).toString();
    const int size = read(size_key).toInt();
    std::vector<BuiltFont>& built = built_fonts();
    for (const BuiltFont& font : built) {
        if (font.size == size && font.monospace == monospace && font.families == families) return font.font;
    }
    // A handful of fonts in a run; a settings page trying many starts over.
    constexpr size_t kKept = 8;
    if (built.size() >= kKept) built.clear();
    built.push_back({families, size, monospace, font_from_spec(families, size, monospace)});
    return built.back().font;
}

}  // namespace

FontManager& FontManager::instance() {
    static FontManager manager;
    return manager;
}

FontManager::FontManager() {
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, &FontManager::on_setting_changed);
}

QFont FontManager::editorFont() const {
    return font_from_keys("settings/font/editorFamily", "settings/font/editorSize", true);
}

QFont FontManager::uiFont() const { return font_from_keys("settings/font/uiFamily", "settings/font/uiSize", false); }

QFont FontManager::panelFont() const {
    return font_from_keys("settings/font/panelFamily", "settings/font/panelSize", false);
}

double FontManager::editorLineHeightMult() const {
    bool ok = false;
    const double stored = read("settings/font/editorLineHeight").toDouble(&ok);
    // A hand-edited "nan", "inf" or "1e300" would otherwise reach the row
    // height arithmetic of the view.
    if (!ok || !std::isfinite(stored) || stored <= 0) return kDefaultLineHeight;
    return std::clamp(stored, kMinLineHeight, kMaxLineHeight);
}

void FontManager::applyGlobal() { QApplication::setFont(uiFont()); }

bool FontManager::symbolFontAvailable() const {
    return QFontDatabase::families().contains(QLatin1String(kSymbolFallbackFamily), Qt::CaseInsensitive);
}

void FontManager::registerUserFonts() {
    if (symbolFontAvailable()) return;
    QFile file(QStringLiteral(":/fonts/ZunSymbols.ttf"));
    if (!file.open(QIODevice::ReadOnly)) return;
    QFontDatabase::addApplicationFontFromData(file.readAll());
    // A family that was missing may be installed now.
    built_fonts().clear();
}

void FontManager::on_setting_changed(const QString& key) {
    if (key == u"settings/font/uiFamily" || key == u"settings/font/uiSize") {
        applyGlobal();
        emit fontsChanged();
        return;
    }
    if (key == u"settings/font/editorFamily" || key == u"settings/font/editorSize" ||
        key == u"settings/font/editorLineHeight" || key == u"settings/font/panelFamily" ||
        key == u"settings/font/panelSize")
        emit fontsChanged();
}

}  // namespace zun_app
