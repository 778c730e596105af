#include "editor/workspace/index/open_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cidx_fixture.h"
#include "editor/workspace/index/index_folder.h"
#include "scratch_dir.h"

namespace editor::cidx {
namespace {

using Failure = OpenIndex::SegmentFailure;

class OpenIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = dir_.path("root.zuncidx");
        ASSERT_TRUE(create_index_folder(folder_));
        ASSERT_TRUE(cidx_fixture::write(segment_path(folder_, 1),
                                        cidx_fixture::input_of({{"a.txt", "alpha \xCE\xA3\xCE\x9F\xCE\xA6", ""}})));
        ASSERT_TRUE(cidx_fixture::write(segment_path(folder_, 2),
                                        cidx_fixture::input_of({{"b.txt", "beta gamma", ""}, {"c.txt", "delta", ""}})));
        ASSERT_TRUE(save_manifest(folder_, manifest({1, 2})));
    }
    Manifest manifest(std::vector<uint32_t> ids) const {
        return Manifest{binding_.key, binding_.rules_fingerprint, binding_.large_file_threshold, std::move(ids)};
    }

    ScratchDir dir_;
    std::filesystem::path folder_;
    const IndexBinding binding_{"/projects/Root", 0xc81420be5d6e9492ull, 4'194'304};
};

TEST_F(OpenIndexTest, OpensEveryListedSegmentInManifestOrder) {
    const OpenIndex index = OpenIndex::open(folder_, binding_);
    EXPECT_TRUE(index.bound());
    EXPECT_EQ(index.manifest(), manifest({1, 2}));
    EXPECT_EQ(index.segment_ids(), (std::vector<uint32_t>{1, 2}));
    ASSERT_EQ(index.views().size(), 2u);
    EXPECT_EQ(index.views()[0].file(0)->path, "a.txt");
    EXPECT_EQ(index.views()[1].file_count(), 2u);
    EXPECT_EQ(index.failed_count(), 0u);

    struct stat st;
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(OpenIndexTest, AnotherBindingOrNoManifestIsNoIndex) {
    const IndexBinding other_key_case{"/projects/root", binding_.rules_fingerprint, binding_.large_file_threshold};
    const IndexBinding other_rules{binding_.key, binding_.rules_fingerprint + 1, binding_.large_file_threshold};
    const IndexBinding other_threshold{binding_.key, binding_.rules_fingerprint, 4'194'305};
    for (const IndexBinding& b : {other_key_case, other_rules, other_threshold}) {
        const OpenIndex index = OpenIndex::open(folder_, b);
        EXPECT_FALSE(index.bound()) << b.key;
        EXPECT_TRUE(index.views().empty());
        EXPECT_EQ(index.failed_count(), 0u);
    }
    std::filesystem::remove(folder_ / "manifest");
    EXPECT_FALSE(OpenIndex::open(folder_, binding_).bound());
    EXPECT_FALSE(OpenIndex::open(dir_.path("absent"), binding_).bound());
}

TEST_F(OpenIndexTest, AManifestWithoutIdsIsABoundEmptyIndex) {
    ASSERT_TRUE(save_manifest(folder_, manifest({})));
    const OpenIndex index = OpenIndex::open(folder_, binding_);
    EXPECT_TRUE(index.bound());
    EXPECT_TRUE(index.views().empty());
    EXPECT_EQ(index.failed_count(), 0u);
}

TEST_F(OpenIndexTest, SegmentsThatDoNotOpenAreCountedByKind) {
    std::filesystem::remove(segment_path(folder_, 2));
    {
        const OpenIndex index = OpenIndex::open(folder_, binding_);
        EXPECT_TRUE(index.bound());
        EXPECT_EQ(index.segment_ids(), std::vector<uint32_t>{1});
        EXPECT_EQ(index.views().size(), 1u);
        EXPECT_EQ(index.failed_count(), 1u);
        EXPECT_EQ(index.failures(), (std::vector<OpenIndex::FailedSegment>{{2, Failure::Missing}}));
    }
    // 3: foreign bytes; 4: empty; 5: a folder; 6: a FIFO (must not block);
    // 7: unreadable, which a later open may well map.
    dir_.write("root.zuncidx/3.seg", std::string(300'000, 'x'));
    dir_.write("root.zuncidx/4.seg", "");
    std::filesystem::create_directory(segment_path(folder_, 5));
    ASSERT_EQ(::mkfifo(segment_path(folder_, 6).c_str(), 0600), 0);
    std::filesystem::copy_file(segment_path(folder_, 1), segment_path(folder_, 7));
    ::chmod(segment_path(folder_, 7).c_str(), 0);
    const bool privileged = ::access(segment_path(folder_, 7).c_str(), R_OK) == 0;
    ASSERT_TRUE(save_manifest(folder_, manifest({1, 3, 4, 5, 6, 7})));
    const OpenIndex index = OpenIndex::open(folder_, binding_);
    EXPECT_EQ(index.segment_ids(), privileged ? (std::vector<uint32_t>{1, 7}) : std::vector<uint32_t>{1});
    std::vector<OpenIndex::FailedSegment> expected = {
        {3, Failure::Refused}, {4, Failure::Refused}, {5, Failure::Refused}, {6, Failure::Refused}};
    if (!privileged) expected.push_back({7, Failure::Unmappable});
    EXPECT_EQ(index.failures(), expected);
}

TEST_F(OpenIndexTest, MovingTakesTheSegmentsAlong) {
    OpenIndex first = OpenIndex::open(folder_, binding_);
    const uint32_t trigram = first.views()[1].trigram(0);
    OpenIndex second(std::move(first));
    EXPECT_TRUE(first.views().empty());
    EXPECT_FALSE(first.bound());
    ASSERT_EQ(second.views().size(), 2u);
    EXPECT_EQ(second.views()[1].lookup(trigram).status, SegmentView::LookupStatus::Found);
    OpenIndex third;
    third = std::move(second);
    EXPECT_TRUE(second.views().empty());
    EXPECT_EQ(third.views()[1].lookup(trigram).status, SegmentView::LookupStatus::Found);
}

TEST_F(OpenIndexTest, ASegmentTruncatedAfterOpeningReadsAsDamaged) {
    // A copy of the folder, so that the truncation touches nothing else.
    const std::filesystem::path copy = dir_.path("copy.zuncidx");
    std::filesystem::copy(folder_, copy);
    const OpenIndex index = OpenIndex::open(copy, binding_);
    ASSERT_EQ(index.views().size(), 2u);
    const SegmentView& view = index.views()[1];
    const uint32_t trigram = view.trigram(view.trigram_count() - 1);
    const int fd = ::open(segment_path(copy, 2).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ::close(fd);
    EXPECT_EQ(view.lookup(trigram).status, SegmentView::LookupStatus::Damaged);
    EXPECT_FALSE(view.file(0));
    EXPECT_EQ(index.views()[0].file(0)->path, "a.txt");
    EXPECT_EQ(OpenIndex::open(copy, binding_).failures(),
              (std::vector<OpenIndex::FailedSegment>{{2, Failure::Refused}}));
}

}  // namespace
}  // namespace editor::cidx
