#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/updates/install/update_signature.h"

namespace {

using namespace zun_app::updates;

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

// A key pair made by the openssl program for this run only.
struct KeyPair {
    explicit KeyPair(const QTemporaryDir& dir, const QString& name) : pem(dir.filePath(name)) {
        run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", pem});
        const QByteArray der = run("openssl", {"pkey", "-in", pem, "-pubout", "-outform", "DER"});
        public_key = QString::fromLatin1(der.right(32).toBase64());
    }
    QString sign(const QTemporaryDir& dir, const QByteArray& statement) const {
        QFile file(dir.filePath("statement"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(statement);
        file.close();
        return QString::fromLatin1(
            run("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", pem, "-in", file.fileName()}).toBase64());
    }
    QString pem;
    QString public_key;
};

SignedRelease sample_release() {
    SignedRelease release;
    release.version = "2.0.0-rc1";
    release.asset.platform = "linux-x86_64";
    release.asset.file = "zun 2.0 — ünï 日本.tar.xz";
    release.asset.size = 104857600;
    release.asset.sha256 = "ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789";
    return release;
}

TEST(UpdateSignature, StatementNamesPlatformVersionFileSizeAndDigest) {
    EXPECT_EQ(release_statement(sample_release()),
              QString("zun-update-v1\nlinux-x86_64\n2.0.0-rc1\nzun 2.0 — ünï 日本.tar.xz\n104857600\n"
                      "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789\n")
                  .toUtf8());
}

TEST(UpdateSignature, OnlyTheSignedStatementUnderTheKeyVerifies) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const KeyPair key(dir, "publisher.pem");
    const KeyPair other(dir, "other.pem");
    const SignedRelease release = sample_release();
    const QString signature = key.sign(dir, release_statement(release));
    QString reason;
    ASSERT_TRUE(signature_is_valid(release_statement(release), signature, key.public_key, &reason))
        << reason.toStdString();

    SignedRelease upper = release;
    upper.asset.sha256 = upper.asset.sha256.toUpper();  // the digest is signed in lower case
    EXPECT_TRUE(signature_is_valid(release_statement(upper), signature, key.public_key, &reason));

    struct Change {
        const char* what;
        void (*apply)(SignedRelease&);
    };
    const Change changes[] = {
        {"platform", [](SignedRelease& r) { r.asset.platform = "linux-arm64"; }},
        {"version", [](SignedRelease& r) { r.version = "1.4.3"; }},
        {"file", [](SignedRelease& r) { r.asset.file.replace(u'ü', u'u'); }},
        {"size", [](SignedRelease& r) { r.asset.size += 1; }},
        {"digest", [](SignedRelease& r) { r.asset.sha256[63] = u'8'; }},
    };
    for (const Change& change : changes) {
        SignedRelease changed = release;
        change.apply(changed);
        EXPECT_FALSE(signature_is_valid(release_statement(changed), signature, key.public_key, &reason)) << change.what;
        EXPECT_EQ(reason, u"the signature does not verify") << change.what;
    }
    QByteArray statement = release_statement(release);
    for (qsizetype at : {qsizetype(0), statement.size() / 2, statement.size() - 1}) {
        QByteArray flipped = statement;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        EXPECT_FALSE(signature_is_valid(flipped, signature, key.public_key, nullptr)) << at;
    }

    const QByteArray raw = QByteArray::fromBase64(signature.toLatin1());
    QByteArray tampered = raw;
    tampered[10] = static_cast<char>(tampered[10] ^ 0x40);
    struct Refusal {
        const char* what;
        QString signature;
        QString key;
        QString reason;
    };
    const Refusal refusals[] = {
        {"another key", signature, other.public_key, "the signature does not verify"},
        {"a changed signature byte", QString::fromLatin1(tampered.toBase64()), key.public_key,
         "the signature does not verify"},
        {"bad base64", "not*base64!", key.public_key, "the signature is not valid base64"},
        {"non-ASCII base64", signature.left(80) + QStringLiteral("é="), key.public_key,
         "the signature is not valid base64"},
        {"63 bytes", QString::fromLatin1(raw.left(63).toBase64()), key.public_key,
         "the signature is not 64 bytes long"},
        {"no signature", QString(), key.public_key, "the release is not signed"},
        {"no key", signature, QString(), "no publisher key is set"},
        {"a key of 31 bytes", signature,
         QString::fromLatin1(QByteArray::fromBase64(key.public_key.toLatin1()).left(31).toBase64()),
         "the publisher key is not valid"},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_FALSE(signature_is_valid(release_statement(release), refusal.signature, refusal.key, &reason))
            << refusal.what;
        EXPECT_EQ(reason, refusal.reason) << refusal.what;
    }
}

TEST(UpdateSignature, ArchiveMustHaveTheSignedSizeAndDigest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("zun 2.0 ü.tar.xz");
    QByteArray bytes(3 * 1024 * 1024 + 17, 'z');
    bytes[12345] = '\0';
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    Asset asset;
    asset.size = bytes.size();
    asset.sha256 = QString::fromLatin1(run("sha256sum", {path}).left(64)).toUpper();
    QString reason;
    EXPECT_TRUE(archive_matches_asset(path, asset, &reason)) << reason.toStdString();

    Asset longer = asset;
    longer.size += 1;
    EXPECT_FALSE(archive_matches_asset(path, longer, &reason));
    EXPECT_TRUE(reason.contains(u"size"));
    Asset other_digest = asset;
    other_digest.sha256[0] = other_digest.sha256[0] == u'0' ? u'1' : u'0';
    EXPECT_FALSE(archive_matches_asset(path, other_digest, &reason));
    EXPECT_TRUE(reason.contains(u"SHA-256"));
    EXPECT_FALSE(archive_matches_asset(dir.filePath("missing"), asset, &reason));
}

}  // namespace
