#include "editor/recovery/quarantine_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor {
namespace {

FileIdentity file(int n, uint64_t size = 10, uint64_t mtime = 100) {
    return FileIdentity{"/data/file" + std::to_string(n), size, mtime};
}

std::vector<QuarantineEntry> full_list(size_t count) {
    std::vector<QuarantineEntry> entries;
    for (size_t i = 0; i < count; ++i) entries.push_back(QuarantineEntry{file(static_cast<int>(i)), 1000 + static_cast<int64_t>(i), 1});
    return entries;
}

TEST(QuarantineList, IdentityIsPathSizeAndTime) {
    const FileIdentity a = file(1);
    EXPECT_TRUE(same_file(a, file(1)));
    EXPECT_FALSE(same_file(a, file(2)));
    EXPECT_FALSE(same_file(a, file(1, 11)));
    EXPECT_FALSE(same_file(a, file(1, 10, 101)));
    EXPECT_FALSE(same_file(a, FileIdentity{"/data/File1", 10, 100}));  // byte-equal paths only

    std::vector<QuarantineEntry> entries;
    EXPECT_FALSE(is_quarantined(entries, a));
    record_crash(entries, a, 5);
    EXPECT_TRUE(is_quarantined(entries, a));
    EXPECT_FALSE(is_quarantined(entries, file(1, 12)));  // changed on disk: no longer quarantined
}

TEST(QuarantineList, RepeatedCrashesAddStrikesToOneEntry) {
    std::vector<QuarantineEntry> entries;
    record_crash(entries, file(1), 10);
    record_crash(entries, file(2), 11);
    record_crash(entries, file(1), 20);
    record_crash(entries, file(1), 30);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (QuarantineEntry{file(1), 30, 3}));
    EXPECT_EQ(entries[1], (QuarantineEntry{file(2), 11, 1}));
    // Another size of the same path is another entry.
    record_crash(entries, file(1, 99), 40);
    EXPECT_EQ(entries.size(), 3u);
}

TEST(QuarantineList, OverflowDropsTheOldestCrash) {
    struct Case {
        const char* name;
        std::vector<QuarantineEntry> start;
        int64_t now;
        std::vector<std::string> dropped;  // paths no longer listed
    };
    std::vector<QuarantineEntry> tie = full_list(32);
    tie[5].when = 0;
    tie[9].when = 0;
    std::vector<Case> cases = {
        {"oldest goes", full_list(32), 5000, {"/data/file0"}},
        {"first of equal oldest goes", tie, 5000, {"/data/file5"}},
        // A crash recorded with a clock that went back is older than all the
        // others, yet it is the one that must stay.
        {"new entry older than all stays", full_list(32), 1, {"/data/file0"}},
        // A list stored by hand or by an older version holds 40: one crash
        // cuts it to 32.
        {"oversized list is cut to capacity", full_list(40), 5000,
         {"/data/file0", "/data/file1", "/data/file2", "/data/file3", "/data/file4", "/data/file5", "/data/file6",
          "/data/file7", "/data/file8"}},
    };
    for (Case& c : cases) {
        std::vector<QuarantineEntry> entries = c.start;
        const FileIdentity fresh{"/data/fresh", 1, 1};
        record_crash(entries, fresh, c.now);
        EXPECT_EQ(entries.size(), kQuarantineCapacity) << c.name;
        EXPECT_TRUE(is_quarantined(entries, fresh)) << c.name;
        EXPECT_EQ(entries.back().identity, fresh) << c.name;
        for (const std::string& path : c.dropped) {
            for (const QuarantineEntry& e : entries) EXPECT_NE(e.identity.path, path) << c.name;
        }
        // The others keep their order.
        for (size_t i = 1; i + 1 < entries.size(); ++i) {
            EXPECT_LT(std::stoi(entries[i - 1].identity.path.substr(10)), std::stoi(entries[i].identity.path.substr(10)))
                << c.name;
        }
    }

    // A strike on an entry already listed also cuts an oversized list, and
    // the struck entry stays even when its time is the oldest.
    std::vector<QuarantineEntry> entries = full_list(34);
    record_crash(entries, file(20), -7);
    EXPECT_EQ(entries.size(), kQuarantineCapacity);
    EXPECT_TRUE(is_quarantined(entries, file(20)));
    EXPECT_FALSE(is_quarantined(entries, file(0)));
    EXPECT_FALSE(is_quarantined(entries, file(1)));
}

TEST(QuarantineList, ForgetRemovesEveryCopy) {
    std::vector<QuarantineEntry> entries;
    EXPECT_FALSE(forget(entries, file(1)));
    entries = {QuarantineEntry{file(1), 1, 1}, QuarantineEntry{file(2), 2, 1}, QuarantineEntry{file(1), 3, 2},
               QuarantineEntry{file(3), 4, 1}};
    EXPECT_TRUE(forget(entries, file(1)));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].identity, file(2));
    EXPECT_EQ(entries[1].identity, file(3));
    EXPECT_FALSE(forget(entries, file(1)));
    EXPECT_FALSE(forget(entries, file(2, 11)));
    EXPECT_EQ(entries.size(), 2u);
}

}  // namespace
}  // namespace editor
