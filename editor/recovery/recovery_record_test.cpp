#include "editor/recovery/recovery_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/io/fnv1a64.h"
#include "editor/patch/text_patch.h"
#include "scratch_dir.h"

namespace editor::recovery {
namespace {

namespace fs = std::filesystem;

Record sample_record() {
    Record r;
    r.kind = "text";
    r.base = Fingerprint{1234, -5, 0x0102030405060708ull};
    r.path = "/home/u/notes.txt";
    r.title = "";
    r.encoding = "windows-1251";
    r.eol = 1;
    r.payload = patch::encode(std::vector<patch::Hunk>{patch::Hunk{3, "abc", "d", "XYZ", std::string("\0e", 2)}});
    return r;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

void expect_empty(const ReadResult& result) {
    EXPECT_EQ(result.record, Record{}) << "status " << result.status;
}

TEST(RecoveryRecord, RoundTripsWithAndWithoutABase) {
    ScratchDir dir;
    Record with_base = sample_record();
    Record without = sample_record();
    without.kind = "plugin:org.zun.rtf";
    without.base.reset();
    without.path.clear();
    without.title = "Untitled 3";
    without.eol = 7;  // stored as it is; readers treat values above 2 as LF
    for (const Record& r : {with_base, without}) {
        const fs::path p = dir.path("tab.zunrec");
        ASSERT_TRUE(write(p, r));
        const ReadResult back = read(p);
        EXPECT_EQ(back.status, kReadOk);
        EXPECT_EQ(back.record, r);
        EXPECT_EQ(mode_of(p), 0600u);
    }
    const std::string bytes = serialize(without);
    // No base: the presence byte 0 follows the kind, and no fingerprint.
    EXPECT_EQ(bytes.substr(0, 12), std::string("ZUNREC\0\0\x01\0\0\0", 12));
    EXPECT_EQ(bytes[12 + 8 + without.kind.size()], '\0');
    EXPECT_EQ(bytes.size(), 8 + 4 + (8 + 18) + 1 + (8 + 0) + (8 + 10) + (8 + 12) + 1 + (8 + without.payload.size()) + 8);
}

// Crafts a record and breaks it in one way; every status of the reader.
TEST(RecoveryRecord, EveryReadStatusFromCraftedFiles) {
    ScratchDir dir;
    const std::string good = serialize(sample_record());
    const size_t presence = 12 + 8 + 4;  // after "text"
    std::string bad_presence = good;
    bad_presence[presence] = 2;
    std::string version0 = good;
    version0[8] = 0;
    std::string version2 = good;
    version2[8] = 2;
    std::string flipped = good;
    flipped[40] ^= 0x10;

    struct Case {
        const char* name;
        std::string bytes;
        uint32_t status;
    };
    const std::vector<Case> cases = {
        {"good", good, kReadOk},
        {"empty", "", kReadTruncated},
        {"first three magic bytes", "ZUN", kReadTruncated},
        {"three other bytes", "ZUX", kReadNotARecord},
        {"other magic", std::string("ZUNREX\0\0", 8) + good.substr(8), kReadNotARecord},
        {"magic only", good.substr(0, 8), kReadTruncated},
        {"half a version", good.substr(0, 10), kReadTruncated},
        {"version 0", version0, kReadNotARecord},
        {"version 2", version2, kReadUnsupportedVersion},
        {"presence byte 2", bad_presence, kReadCorrupt},
        {"flipped bit", flipped, kReadCorrupt},
        {"trailing byte", good + "x", kReadCorrupt},
        {"string count past the end", good.substr(0, 12) + std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8), kReadTruncated},
    };
    for (const Case& c : cases) {
        const fs::path p = dir.write("crafted.zunrec", c.bytes);
        ::chmod(p.c_str(), 0600);
        const ReadResult result = read(p);
        EXPECT_EQ(result.status, c.status) << c.name;
        if (c.status != kReadOk) expect_empty(result);
        EXPECT_EQ(parse(c.bytes).status, c.status) << c.name;
    }

    // Cut anywhere before the end of the trailer: truncated.
    for (size_t n = 8; n < good.size(); ++n) {
        const ReadResult result = parse(good.substr(0, n));
        EXPECT_EQ(result.status, kReadTruncated) << n;
        expect_empty(result);
    }
    // A flipped bit anywhere before the trailer: corrupt.
    for (size_t i = 12; i < good.size() - 8; ++i) {
        std::string bytes = good;
        bytes[i] ^= 0x01;
        const uint32_t status = parse(bytes).status;
        // A flip in a count or the presence byte may also read as truncated.
        EXPECT_TRUE(status == kReadCorrupt || status == kReadTruncated) << i << " " << status;
    }

    EXPECT_EQ(read(dir.path("missing.zunrec")).status, kReadMissing);
    EXPECT_EQ(read(dir.path("missing/deeper.zunrec")).status, kReadMissing);
    fs::create_directory(dir.path("folder.zunrec"));
    EXPECT_EQ(read(dir.path("folder.zunrec")).status, kReadUnreadable);
}

TEST(RecoveryRecord, RecordsOthersCouldHavePlantedAreIgnored) {
    ScratchDir dir;
    const fs::path p = dir.path("tab.zunrec");
    ASSERT_TRUE(write(p, sample_record()));
    for (mode_t mode : {0620, 0602, 0666}) {
        ::chmod(p.c_str(), mode);
        testing::internal::CaptureStderr();
        const ReadResult result = read(p);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, kReadUnreadable) << std::oct << mode;
        expect_empty(result);
        EXPECT_NE(log.find("[WARN][recovery]"), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    // Readable by others is not trusted less, only written privately.
    ::chmod(p.c_str(), 0644);
    EXPECT_EQ(read(p).status, kReadOk);
    // A record of another user (only root can make one here).
    if (::geteuid() == 0) {
        const fs::path foreign = dir.path("foreign.zunrec");
        ASSERT_TRUE(write(foreign, sample_record()));
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        testing::internal::CaptureStderr();
        const ReadResult result = read(foreign);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, kReadUnreadable);
        expect_empty(result);
        EXPECT_NE(log.find("belongs to user 65534"), std::string::npos) << log;
    }
    // Writing again over an older record that others could read makes it private.
    ASSERT_TRUE(write(p, sample_record()));
    EXPECT_EQ(mode_of(p), 0600u);
}

TEST(RecoveryRecord, FoldersArePreparedOwnerOnly) {
    ScratchDir dir;
    const fs::path folder = dir.path("project/.zun/recovery");
    ASSERT_TRUE(prepare_folder(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(prepare_folder(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
    const fs::path file = dir.write("plain-file", "x");
    std::string error;
    EXPECT_FALSE(prepare_folder(file, &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos);
}

TEST(RecoveryRecord, AFailedWriteLeavesThePreviousRecord) {
    ScratchDir dir;
    const fs::path p = dir.path("tab.zunrec");
    ASSERT_TRUE(write(p, sample_record()));
    const std::string before = ScratchDir::read(p);
    std::string error;
    EXPECT_FALSE(write(dir.path("no/such/folder/tab.zunrec"), sample_record(), &error));
    EXPECT_FALSE(error.empty());
    // A read-only folder refuses the temporary file; the record stays.
    ::chmod(dir.path().c_str(), 0500);
    Record changed = sample_record();
    changed.payload = "other";
    const bool wrote = write(p, changed);
    ::chmod(dir.path().c_str(), 0700);
    if (::geteuid() != 0) {
        EXPECT_FALSE(wrote);
    }
    if (!wrote) {
        EXPECT_EQ(ScratchDir::read(p), before);
    }
}

TEST(RecoveryFingerprint, SizeUnixTimeAndHashOfTheContent) {
    ScratchDir dir;
    const fs::path empty = dir.write("empty", "");
    const fs::path text = dir.write("text", "hello");
    // A time with a fraction of a millisecond, set exactly.
    const struct timespec times[2] = {{1700000000, 123456789}, {1797858870, 427999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, text.c_str(), times, 0), 0);

    const std::optional<Fingerprint> e = fingerprint_of(empty);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->size, 0u);
    EXPECT_EQ(e->hash, 0x14650fb0739d0383ull);
    EXPECT_EQ(e->hash, fnv1a64(""));

    const std::optional<Fingerprint> t = fingerprint_of(text);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->size, 5u);
    EXPECT_EQ(t->hash, 0x005a0d15131ec7a1ull);
    EXPECT_EQ(t->mtime_ms, 1797858870427);
    // Unix-epoch milliseconds, as stat reports them.
    struct stat st {};
    ASSERT_EQ(::stat(empty.c_str(), &st), 0);
    EXPECT_EQ(e->mtime_ms, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);

    EXPECT_FALSE(fingerprint_of(dir.path("missing")).has_value());
    EXPECT_FALSE(fingerprint_of(dir.path()).has_value());
    EXPECT_FALSE(fingerprint_of("/dev/null").has_value());
}

TEST(RecoveryFingerprint, MillisecondsTruncateTowardZero) {
    EXPECT_EQ(mtime_ms_of(0, 999999), 0);
    EXPECT_EQ(mtime_ms_of(1, 1000000), 1001);
    EXPECT_EQ(mtime_ms_of(-1, 500000001), -499);  // -0.499999999 s
    EXPECT_EQ(mtime_ms_of(-1, 0), -1000);
}

}  // namespace
}  // namespace editor::recovery
