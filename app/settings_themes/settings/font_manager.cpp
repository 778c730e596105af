#include "app/settings_themes/settings/font_manager.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

#include "app/settings_themes/settings/settings_store.h"

namespace zun_app {

namespace {

QVariant read(const char* key) { return SettingsStore::instance().value(QString::fromLatin1(key)); }

QFont font_from_keys(const char* family_key, const char* size_key, bool monospace) {
    return font_from_spec(read(family_key).toString(), read(size_key).toInt(), monospace);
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
