// The release feed: the latest version and one downloadable asset per
// platform, parsed and validated. Pure functions, no file and no network.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>

namespace zun_app::updates {

// One downloadable file of a release.
struct Asset {
    QString platform;  // "linux-x86_64"
    QString file;      // bare file name the download is stored under
    QString url;       // absolute address whose text ends in "/" + file
    QString sha256;    // 64 hexadecimal digits, either case
    qint64 size = 0;   // exact size in bytes, at least 1
    QString min_os;    // lowest system version; empty = no minimum
    // Base64 of the publisher's Ed25519 signature over the release
    // statement (update_signature.h); empty when the feed gives none.
    QString signature;
};

struct Manifest {
    QString version;      // never empty
    QList<Asset> assets;  // the assets that passed validation, in feed order

    // The first asset for exactly this platform id, or null.
    const Asset* asset_for(std::u16string_view platform) const;
};

// The manifest, or nothing when the document is refused; the reason goes
// to `error` when given, which is cleared to a null string on success.
std::optional<Manifest> parse_manifest(const QByteArray& bytes, QString* error = nullptr);

// "linux-" + the CPU architecture, "x86_64" on this machine.
QString current_platform_id();

}  // namespace zun_app::updates
