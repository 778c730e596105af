#include "editor/workspace/index/index_manifest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace editor::cidx {
namespace {

Manifest sample() {
    return Manifest{"/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD/\xE9\xA1\xB9\xE7\x9B\xAE", 0x60913fcd9baa69f6ull, 4'194'304,
                    {1, 2, 7, 4'294'967'295u}};
}

TEST(IndexManifestTest, TheFileIsTheFixedFieldsTheIdsAndTheKey) {
    ScratchDir dir;
    const Manifest m = sample();
    ASSERT_TRUE(save_manifest(dir.path(), m));
    const std::string bytes = ScratchDir::read(dir.path("manifest"));
    ASSERT_EQ(bytes.size(), 36 + 4 * m.segment_ids.size() + m.key.size());
    EXPECT_EQ(bytes.substr(0, 16), std::string("ZUNCIDX\0\x02\0\0\0", 12) + std::string(1, char(m.key.size())) +
                                       std::string(3, '\0'));
    EXPECT_EQ(bytes.substr(16, 8), std::string("\xf6\x69\xaa\x9b\xcd\x3f\x91\x60", 8));
    EXPECT_EQ(bytes.substr(24, 12), std::string("\0\0\x40\0\0\0\0\0\x04\0\0\0", 12));
    EXPECT_EQ(bytes.substr(36, 8), std::string("\x01\0\0\0\x02\0\0\0", 8));
    EXPECT_EQ(bytes.substr(52), m.key);
    EXPECT_EQ(load_manifest(dir.path()), m);

    struct stat st;
    ASSERT_EQ(::stat(dir.path("manifest").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IndexManifestTest, OnlyExactlySizedWellFormedBytesDecode) {
    const std::string minimal = *encode_manifest(Manifest{});
    ASSERT_EQ(minimal.size(), 36u);
    EXPECT_EQ(decode_manifest(minimal), Manifest{});
    const std::string full = *encode_manifest(sample());
    EXPECT_EQ(decode_manifest(full), sample());

    std::string v3 = full;
    v3[8] = 3;
    std::string bad_magic = full;
    bad_magic[0] = 'z';
    std::string count_too_big = full;
    count_too_big[32] = 5;
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"35 bytes", minimal.substr(0, 35)},
        {"one byte more", minimal + "x"},
        {"full plus one", full + "x"},
        {"full less one", full.substr(0, full.size() - 1)},
        {"version 3", v3},
        {"magic", bad_magic},
        {"count beyond the file", count_too_big},
        {"empty", ""},
    };
    for (const auto& c : refused) EXPECT_FALSE(decode_manifest(c.bytes)) << c.name;
}

TEST(IndexManifestTest, IdsThatDoNotStrictlyAscendAreRefused) {
    ScratchDir dir;
    for (const std::vector<uint32_t>& ids : {std::vector<uint32_t>{5, 5}, std::vector<uint32_t>{7, 3}}) {
        Manifest m;
        m.segment_ids = ids;
        EXPECT_FALSE(save_manifest(dir.path(), m));
        EXPECT_FALSE(std::filesystem::exists(dir.path("manifest")));
        // The same ids written by hand do not load either.
        std::string bytes = *encode_manifest(Manifest{"k", 1, 2, {1, 9}});
        bytes[36] = static_cast<char>(ids[0]);
        bytes[40] = static_cast<char>(ids[1]);
        EXPECT_FALSE(decode_manifest(bytes));
        dir.write("manifest", bytes);
        EXPECT_FALSE(load_manifest(dir.path()));
        std::filesystem::remove(dir.path("manifest"));
    }
}

TEST(IndexManifestTest, MissingForeignOrOversizedFilesDoNotLoad) {
    ScratchDir dir;
    EXPECT_FALSE(load_manifest(dir.path()));
    EXPECT_FALSE(load_manifest(dir.path("nowhere")));
    ASSERT_EQ(::mkfifo(dir.path("manifest").c_str(), 0600), 0);  // must not block
    EXPECT_FALSE(load_manifest(dir.path()));
    std::filesystem::remove(dir.path("manifest"));

    // Over 64 MiB, although well formed: a key of that length.
    Manifest big;
    big.key.assign((64u << 20) - 35, 'k');
    ASSERT_TRUE(save_manifest(dir.path(), big));
    EXPECT_FALSE(load_manifest(dir.path()));
    big.key.pop_back();
    ASSERT_TRUE(save_manifest(dir.path(), big));
    EXPECT_EQ(load_manifest(dir.path()), big);
    EXPECT_FALSE(save_manifest(dir.path("nowhere"), Manifest{}));
}

TEST(IndexManifestTest, SegmentPathsAreThePlainDecimalId) {
    EXPECT_EQ(segment_path("/idx", 0), std::filesystem::path("/idx/0.seg"));
    EXPECT_EQ(segment_path("/idx", 7), std::filesystem::path("/idx/7.seg"));
    EXPECT_EQ(segment_path("/idx", 4'294'967'295u), std::filesystem::path("/idx/4294967295.seg"));
    EXPECT_EQ(segment_path("rel", 10).filename(), "10.seg");
}

}  // namespace
}  // namespace editor::cidx
