// The publisher's Ed25519 signature over a release: what is signed, and
// the check of a downloaded archive against the feed's size, digest and
// signature, with OpenSSL's libcrypto.
#pragma once

#include <QByteArray>
#include <QString>

#include "app/updates/feed/release_manifest.h"

namespace zun_app::updates {

// A release as the feed offers it: its version and this platform's asset.
struct SignedRelease {
    QString version;
    Asset asset;
};

// "zun-update-v1\n<platform>\n<version>\n<file>\n<size>\n<sha256>\n", the
// digest in lower case, as UTF-8. Signing the platform and the version
// keeps an older or foreign release from being offered as this one.
QByteArray release_statement(const SignedRelease& release);

// Whether the base64 `signature` (64 bytes) verifies `statement` under the
// base64 Ed25519 public key (32 bytes); otherwise why not in `reason`.
bool signature_is_valid(const QByteArray& statement, const QString& signature, const QString& public_key,
                        QString* reason);

// Whether the file at `path` has the asset's exact size and SHA-256.
bool archive_matches_asset(const QString& path, const Asset& asset, QString* reason);

// "The update's signature does not match the publisher's key (<reason>). …"
QString signature_refusal(const QString& reason);

}  // namespace zun_app::updates
