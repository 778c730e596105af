#include <gtest/gtest.h>

#include <QString>
#include <QVersionNumber>

#include "app/updates/feed/release_manifest.h"
#include "app/updates/feed/versions.h"

namespace {

using namespace zun_app::updates;

std::u16string_view u16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

TEST(CompareVersions, OrdersVersionTexts) {
    const QString twenty_nines(20, u'9');
    struct Case {
        QString a, b;
        int expected;
    };
    const Case cases[] = {
        {"1.4.10", "1.4.9", 1},
        {"01.4.3", "1.4.3", 0},
        {"2.0.0-beta.1", "2.0.0", 0},
        {"2.0.0+build.7", "2.0.0", 0},
        {"2.0.0-beta.1", "2.0.0+build.7", 0},
        {"2.0.0-rc1", "1.9.9", 1},
        {"1.4.3", "1.4.3.0", 0},
        {"1.4.3", "1.4.3.0.9", 0},
        {"1.4.3.1", "1.4.3", 1},
        {"v2.0.0", "1.4.3", -1},
        {"1.5rc", "1.0", 0},
        {"1.x", "1", 0},
        {twenty_nines + "." + twenty_nines, "9223372036854775807.9223372036854775807", 0},
        {twenty_nines, "9223372036854775806", 1},
        {"", "0", 0},
        {"", "0.0.1", -1},
        {"1..2", "1.0.2", 0},
        {"1.", "1.0", 0},
        {"-1", "0", 0},
        {"١.٢", "0", 0},  // Arabic-Indic digits are not read as numbers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_versions(u16(c.a), u16(c.b)), c.expected) << c.a.toStdString() << " vs " << c.b.toStdString();
        EXPECT_EQ(compare_versions(u16(c.b), u16(c.a)), -c.expected)
            << c.b.toStdString() << " vs " << c.a.toStdString();
    }
}

TEST(OsMeetsMinimum, ComparesGlibcStyleMinimums) {
    struct Case {
        QString minimum;
        QString system;
        bool met;
    };
    const Case cases[] = {
        {"", "2.36", true},     {"glibc", "2.36", true},    {"2.36", "2.36", true},    {"2.36", "2.36.0", true},
        {"2.28", "2.36", true}, {"2.37", "2.36", false},    {"2.36.1", "2.36", false}, {"2.36.0.0", "2.36.0", false},
        {"2", "2.36", true},    {"2.36-foo", "2.36", true}, {"3", "2.99", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os_meets_minimum(u16(c.minimum), QVersionNumber::fromString(c.system)), c.met)
            << c.minimum.toStdString() << " on " << c.system.toStdString();
    }
}

TEST(OsMeetsMinimum, ReadsTheRunningCLibrary) {
    const QVersionNumber version = current_system_version();
    ASSERT_GE(version.segmentCount(), 2);
    EXPECT_GE(version.majorVersion(), 2);
    EXPECT_TRUE(os_meets_minimum(u"2.17", version));
}

TEST(PlatformId, NamesLinuxAndTheArchitecture) {
    const QString id = current_platform_id();
    EXPECT_TRUE(id.startsWith(u"linux-")) << id.toStdString();
#if defined(__x86_64__)
    EXPECT_EQ(id, u"linux-x86_64");
#endif
}

const char kDigest[] = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";

QByteArray feed_with_asset(const QString& asset_members) {
    return QStringLiteral(R"({"version": "2.0.0", "notes": "ignored", "assets": [{%1}]})").arg(asset_members).toUtf8();
}

QString asset_json(const QString& file, const QString& url, const QString& size, const QString& sha) {
    return QStringLiteral(R"("platform": "linux-x86_64", "file": %1, "url": %2, "size": %3, "sha256": %4)")
        .arg(file, url, size, sha);
}

TEST(ParseManifest, KeepsValidAssetsAndDropsInvalidOnes) {
    const auto quoted = [](const QString& text) { return u'"' + text + u'"'; };
    const QString digest = QString::fromLatin1(kDigest);
    const QString sha = quoted(digest);
    const QString good_url = R"("https://dl.example.org/zun/zun 2.0.tar.xz")";
    struct Case {
        const char* what;
        QString members;
        bool kept;
    };
    const Case cases[] = {
        {"valid", asset_json(R"("zun 2.0.tar.xz")", good_url, "104857600", sha), true},
        {"folder in file", asset_json(R"("dl/zun 2.0.tar.xz")", R"("https://e.org/dl/zun 2.0.tar.xz")", "1", sha),
         false},
        {"trailing slash", asset_json(R"("zun/")", R"("https://e.org/zun/")", "1", sha), false},
        {"dot", asset_json(R"(".")", R"("https://e.org/.")", "1", sha), false},
        {"dot dot", asset_json(R"("..")", R"("https://e.org/..")", "1", sha), false},
        {"size 0", asset_json(R"("zun 2.0.tar.xz")", good_url, "0", sha), false},
        {"negative size", asset_json(R"("zun 2.0.tar.xz")", good_url, "-5", sha), false},
        {"fractional size", asset_json(R"("zun 2.0.tar.xz")", good_url, "1.5", sha), false},
        {"size as text", asset_json(R"("zun 2.0.tar.xz")", good_url, R"("10")", sha), false},
        {"63 digits", asset_json(R"("zun 2.0.tar.xz")", good_url, "1", quoted(digest.left(63))), false},
        {"65 digits", asset_json(R"("zun 2.0.tar.xz")", good_url, "1", quoted(digest + "0")), false},
        {"non-hex digit", asset_json(R"("zun 2.0.tar.xz")", good_url, "1", quoted(QString(digest).replace(0, 1, "g"))),
         false},
        {"relative url", asset_json(R"("zun.tar.xz")", R"("zun.tar.xz")", "1", sha), false},
        {"case of the url", asset_json(R"("zun.tar.xz")", R"("https://e.org/Zun.tar.xz")", "1", sha), false},
        {"percent-encoded url", asset_json(R"("zun 2.0.tar.xz")", R"("https://e.org/zun%202.0.tar.xz")", "1", sha),
         false},
        {"no platform", R"("file": "a", "url": "https://e.org/a", "size": 1, "sha256": )" + sha, false},
        {"platform of wrong type",
         R"("platform": 7, "file": "a", "url": "https://e.org/a", "size": 1, "sha256": )" + sha, false},
        {"non-ASCII file", asset_json(R"("зун-日本.tar.xz")", R"("https://e.org/зун-日本.tar.xz")", "1", sha), true},
    };
    for (const Case& c : cases) {
        QString error = QStringLiteral("stale");
        const std::optional<Manifest> manifest = parse_manifest(feed_with_asset(c.members), &error);
        ASSERT_TRUE(manifest) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.isNull()) << c.what;
        EXPECT_EQ(manifest->version, u"2.0.0");
        EXPECT_EQ(manifest->assets.size(), c.kept ? 1 : 0) << c.what;
    }
}

TEST(ParseManifest, ReadsEveryMemberOfAnAsset) {
    const QByteArray feed = QStringLiteral(
                                R"({"version": "2.1.0", "assets": [
        "not an object",
        {"platform": "linux-x86_64", "file": "a.tar.xz", "url": "https://e.org/a.tar.xz", "size": 12939428,
         "sha256": "%1", "minOs": "2.31", "signature": "c2ln"},
        {"platform": "linux-x86_64", "file": "b.tar.xz", "url": "https://e.org/b.tar.xz", "size": 2, "sha256": "%1"},
        {"platform": "linux-arm64", "file": "c.tar.xz", "url": "https://e.org/c.tar.xz", "size": 3, "sha256": "%1",
         "minOs": 31}]})")
                                .arg(QString::fromLatin1(kDigest))
                                .toUtf8();
    const std::optional<Manifest> manifest = parse_manifest(feed);
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->assets.size(), 3);
    const Asset* x86 = manifest->asset_for(u"linux-x86_64");
    ASSERT_TRUE(x86);
    EXPECT_EQ(x86->file, u"a.tar.xz");  // the first of two for one platform
    EXPECT_EQ(x86->size, 12939428);
    EXPECT_EQ(x86->min_os, u"2.31");
    EXPECT_EQ(x86->signature, u"c2ln");
    EXPECT_EQ(x86->sha256, QString::fromLatin1(kDigest));
    const Asset* arm = manifest->asset_for(u"linux-arm64");
    ASSERT_TRUE(arm);
    EXPECT_TRUE(arm->min_os.isEmpty());
    EXPECT_TRUE(arm->signature.isEmpty());
    EXPECT_EQ(manifest->asset_for(u"LINUX-X86_64"), nullptr);
    EXPECT_EQ(manifest->asset_for(u"macos-arm64"), nullptr);
}

TEST(ParseManifest, RefusesDocumentsWithTheirMessage) {
    struct Case {
        QByteArray feed;
        QString message_start;
    };
    const Case cases[] = {
        {"{\"version\": ", "manifest is not valid JSON: "},
        {"", "manifest is not valid JSON: "},
        {"[1, 2]", "manifest is not a JSON object"},
        {R"({"version": 2, "assets": []})", "manifest has no version"},
        {R"({"version": "", "assets": []})", "manifest has no version"},
        {R"({"assets": []})", "manifest has no version"},
        {R"({"version": "2.0", "assets": {}})", "manifest has no assets array"},
        {R"({"version": "2.0"})", "manifest has no assets array"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(parse_manifest(c.feed, &error)) << c.feed.constData();
        EXPECT_TRUE(error.startsWith(c.message_start)) << error.toStdString();
        if (c.message_start.endsWith(u' ')) {
            EXPECT_GT(error.size(), c.message_start.size());
        }
    }
    EXPECT_FALSE(parse_manifest("[]", nullptr));
    const std::optional<Manifest> empty = parse_manifest(R"({"version": "2.0", "assets": []})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->assets.isEmpty());
}

}  // namespace
