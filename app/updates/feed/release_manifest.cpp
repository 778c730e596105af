#include "app/updates/feed/release_manifest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSysInfo>
#include <QUrl>
#include <algorithm>

namespace zun_app::updates {

namespace {

bool is_hex_digest(const QString& text) {
    if (text.size() != 64) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

// A JSON number that is integral; anything else reads as 0.
qint64 integral_size(const QJsonValue& value) {
    if (!value.isDouble()) return 0;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number))) return 0;
    return static_cast<qint64>(number);
}

std::optional<Asset> read_asset(const QJsonObject& object) {
    Asset asset;
    asset.platform = object.value(u"platform").toString();
    asset.file = object.value(u"file").toString();
    asset.url = object.value(u"url").toString();
    asset.sha256 = object.value(u"sha256").toString();
    asset.size = integral_size(object.value(u"size"));
    asset.min_os = object.value(u"minOs").toString();
    asset.signature = object.value(u"signature").toString();

    if (asset.platform.isEmpty() || asset.file.isEmpty() || asset.url.isEmpty()) return std::nullopt;
    const qsizetype slash = asset.file.lastIndexOf(u'/');
    if (slash >= 0) return std::nullopt;  // a folder part, or a trailing separator
    if (asset.file == u"." || asset.file == u"..") return std::nullopt;
    if (asset.size < 1) return std::nullopt;
    if (!is_hex_digest(asset.sha256)) return std::nullopt;
    const QUrl url(asset.url, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    if (!asset.url.endsWith(u'/' + asset.file)) return std::nullopt;
    return asset;
}

}  // namespace

const Asset* Manifest::asset_for(std::u16string_view platform) const {
    const QStringView wanted(platform.data(), static_cast<qsizetype>(platform.size()));
    for (const Asset& asset : assets) {
        if (asset.platform == wanted) return &asset;
    }
    return nullptr;
}

std::optional<Manifest> parse_manifest(const QByteArray& bytes, QString* error) {
    const auto refuse = [error](const QString& message) -> std::optional<Manifest> {
        if (error) *error = message;
        return std::nullopt;
    };
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        return refuse(
            QCoreApplication::translate("QObject", "manifest is not valid JSON: %1").arg(parse_error.errorString()));
    }
    if (!document.isObject()) return refuse(QCoreApplication::translate("QObject", "manifest is not a JSON object"));
    const QJsonObject root = document.object();
    Manifest manifest;
    manifest.version = root.value(u"version").toString();
    if (manifest.version.isEmpty()) return refuse(QCoreApplication::translate("QObject", "manifest has no version"));
    const QJsonValue assets = root.value(u"assets");
    if (!assets.isArray()) return refuse(QCoreApplication::translate("QObject", "manifest has no assets array"));
    for (const QJsonValue& element : assets.toArray()) {
        if (!element.isObject()) continue;
        if (std::optional<Asset> asset = read_asset(element.toObject())) manifest.assets.append(*asset);
    }
    if (error && !error->isNull()) *error = QString();
    return manifest;
}

QString current_platform_id() { return QStringLiteral("linux-") + QSysInfo::currentCpuArchitecture(); }

}  // namespace zun_app::updates
