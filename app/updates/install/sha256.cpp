#include "app/updates/install/sha256.h"

#include <openssl/evp.h>

#include <QFile>

namespace zun_app::updates {

void Sha256::Free::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : context_(EVP_MD_CTX_new()) { reset(); }

Sha256::~Sha256() = default;

void Sha256::reset() {
    if (context_) EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
}

void Sha256::add(const char* data, qsizetype size) {
    if (context_ && size > 0) EVP_DigestUpdate(context_.get(), data, static_cast<size_t>(size));
}

QString Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context_ || EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) return QString();
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

std::optional<FileDigest> file_sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Sha256 hasher;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    FileDigest result;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        result.size += got;
        hasher.add(chunk.constData(), got);
    }
    result.sha256 = hasher.hex();
    if (result.sha256.isEmpty()) return std::nullopt;
    return result;
}

}  // namespace zun_app::updates
