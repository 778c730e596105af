// SHA-256 through libcrypto's EVP interface, fed piece by piece, and the
// digest of a whole file.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct evp_md_ctx_st;

namespace zun_app::updates {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Starts a fresh digest.
    void reset();
    void add(const char* data, qsizetype size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // The lower-case hexadecimal digest of everything added since the last
    // reset; the digest can go on afterwards only after a reset.
    QString hex();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// The lower-case hexadecimal SHA-256 of the file at `path` and its length
// in bytes, or nothing when it cannot be read through.
struct FileDigest {
    QString sha256;
    qint64 size = 0;
};
std::optional<FileDigest> file_sha256(const QString& path);

}  // namespace zun_app::updates
