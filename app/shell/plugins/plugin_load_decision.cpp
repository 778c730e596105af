#include "app/shell/plugins/plugin_load_decision.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <system_error>

namespace zun_app {
namespace {

int minor_of(const QVersionNumber& version) {
    return version.segmentCount() >= 2 ? version.minorVersion() : 0;
}

}  // namespace

int plugin_manifest_decision(const QByteArray& manifest, const QVersionNumber& running_qt) {
    if (manifest.isEmpty()) return kLoadPlugin;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(manifest, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return kLoadPlugin;
    const QJsonValue qt = document.object().value(QLatin1String("qt"));
    if (!qt.isObject()) return kLoadPlugin;
    const QString text = qt.toObject().value(QLatin1String("version")).toString();
    if (text.isEmpty()) return kLoadPlugin;
    const QVersionNumber built = QVersionNumber::fromString(text);
    if (built.segmentCount() == 0) return kLoadPlugin;
    if (built.majorVersion() != running_qt.majorVersion()) return kSkipPluginOtherQt;
    if (minor_of(built) != minor_of(running_qt)) return kSkipPluginOtherQt;
    return kLoadPlugin;
}

int decide_plugin_load(const std::filesystem::path& plugin_file, const QVersionNumber& running_qt) {
    std::filesystem::path manifest_path = plugin_file;
    manifest_path.replace_extension(".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(manifest_path, ec)) return kLoadPlugin;
    QFile file(QFile::decodeName(manifest_path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) return kLoadPlugin;
    return plugin_manifest_decision(file.readAll(), running_qt);
}

}  // namespace zun_app
