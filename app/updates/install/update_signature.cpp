#include "app/updates/install/update_signature.h"

#include <openssl/evp.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "app/updates/install/sha256.h"

namespace zun_app::updates {

namespace {

bool refuse(QString* reason, const QString& text) {
    if (reason) *reason = text;
    return false;
}

std::optional<QByteArray> strict_base64(const QString& text) {
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.isEmpty()) return std::nullopt;
    for (QChar c : text) {
        if (c.unicode() > 0x7f) return std::nullopt;  // toLatin1 would have mangled it
    }
    return decoded.decoded;
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

QByteArray release_statement(const SignedRelease& release) {
    const Asset& asset = release.asset;
    const QString text = QStringLiteral("zun-update-v1\n") + asset.platform + u'\n' + release.version + u'\n' +
                         asset.file + u'\n' + QString::number(asset.size) + u'\n' + asset.sha256.toLower() + u'\n';
    return text.toUtf8();
}

bool signature_is_valid(const QByteArray& statement, const QString& signature, const QString& public_key,
                        QString* reason) {
    const std::optional<QByteArray> key_bytes = strict_base64(public_key);
    if (public_key.isEmpty())
        return refuse(reason, QCoreApplication::translate("zun_app::updates::Installer", "no publisher key is set"));
    if (!key_bytes || key_bytes->size() != 32)
        return refuse(reason,
                      QCoreApplication::translate("zun_app::updates::Installer", "the publisher key is not valid"));
    if (signature.isEmpty())
        return refuse(reason, QCoreApplication::translate("zun_app::updates::Installer", "the release is not signed"));
    const std::optional<QByteArray> signature_bytes = strict_base64(signature);
    if (!signature_bytes)
        return refuse(reason,
                      QCoreApplication::translate("zun_app::updates::Installer", "the signature is not valid base64"));
    if (signature_bytes->size() != 64)
        return refuse(reason,
                      QCoreApplication::translate("zun_app::updates::Installer", "the signature is not 64 bytes long"));

    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key_bytes->constData()), 32));
    const std::unique_ptr<EVP_MD_CTX, MdFree> context(EVP_MD_CTX_new());
    if (!key || !context)
        return refuse(reason,
                      QCoreApplication::translate("zun_app::updates::Installer", "the publisher key is not valid"));
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return refuse(reason,
                      QCoreApplication::translate("zun_app::updates::Installer", "the publisher key is not valid"));
    }
    const int verified = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature_bytes->constData()),
        static_cast<size_t>(signature_bytes->size()), reinterpret_cast<const unsigned char*>(statement.constData()),
        static_cast<size_t>(statement.size()));
    if (verified != 1)
        return refuse(reason,
                      QCoreApplication::translate("zun_app::updates::Installer", "the signature does not verify"));
    return true;
}

bool archive_matches_asset(const QString& path, const Asset& asset, QString* reason) {
    // A file of the wrong size is refused before it is read through.
    if (const QFileInfo info(path); info.exists() && info.size() != asset.size)
        return refuse(reason, QCoreApplication::translate("zun_app::updates::Installer",
                                                          "the downloaded file's size differs from the signed one"));
    const std::optional<FileDigest> digest = file_sha256(path);
    if (!digest)
        return refuse(reason,
                      QCoreApplication::translate("zun_app::updates::Installer", "the downloaded file cannot be read"));
    if (digest->size != asset.size)
        return refuse(reason, QCoreApplication::translate("zun_app::updates::Installer",
                                                          "the downloaded file's size differs from the signed one"));
    if (digest->sha256 != asset.sha256.toLower()) {
        return refuse(reason, QCoreApplication::translate("zun_app::updates::Installer",
                                                          "the downloaded file's SHA-256 differs from the signed one"));
    }
    return true;
}

QString signature_refusal(const QString& reason) {
    return QCoreApplication::translate(
               "zun_app::updates::Installer",
               "The update's signature does not match the publisher's key (%1). Installation cancelled.")
        .arg(reason);
}

}  // namespace zun_app::updates
