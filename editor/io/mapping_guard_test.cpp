#include "editor/io/mapping_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"

namespace {

const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));

// A mapping of four pages of 'x' whose file is then cut to one page, so that
// pages 1 to 3 raise SIGBUS when read.
class TruncatedMapping {
public:
    explicit TruncatedMapping(const ScratchDir& dir) {
        const auto path = dir.write("mapped", std::string(4 * kPage, 'x'));
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd_, 0);
        void* p = ::mmap(nullptr, 4 * kPage, PROT_READ, MAP_PRIVATE, fd_, 0);
        EXPECT_NE(p, MAP_FAILED);
        data_ = static_cast<const char*>(p);
        EXPECT_EQ(::ftruncate(fd_, static_cast<off_t>(kPage)), 0);
    }
    ~TruncatedMapping() {
        ::munmap(const_cast<char*>(data_), 4 * kPage);
        ::close(fd_);
    }
    const char* data() const { return data_; }

private:
    int fd_ = -1;
    const char* data_ = nullptr;
};

char read_byte(const char* p) { return *static_cast<const volatile char*>(p); }

TEST(MappingGuard, RunsTheCallAndReportsSuccess) {
    int calls = 0;
    EXPECT_TRUE(editor::run_guarded([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
}

TEST(MappingGuard, ReadPastTruncatedEndFailsInsteadOfCrashing) {
    ScratchDir dir;
    TruncatedMapping map(dir);
    const unsigned long before = editor::mapping_faults_caught();
    char first = 0;
    EXPECT_TRUE(editor::run_guarded([&] { first = read_byte(map.data()); }));
    EXPECT_EQ(first, 'x');

    // Twice in a row: the first catch must leave SIGBUS deliverable.
    for (int round = 0; round < 2; ++round) {
        bool reached_end = false;
        EXPECT_FALSE(editor::run_guarded([&] {
            read_byte(map.data() + 2 * kPage);
            reached_end = true;
        }));
        EXPECT_FALSE(reached_end);
    }
    // A bulk copy over the cut stops too.
    std::vector<char> copy(4 * kPage);
    EXPECT_FALSE(editor::run_guarded([&] { std::memcpy(copy.data(), map.data(), copy.size()); }));
    EXPECT_EQ(editor::mapping_faults_caught(), before + 3);
}

TEST(MappingGuard, InnermostGuardCatchesAndOuterCarriesOn) {
    ScratchDir dir;
    TruncatedMapping map(dir);
    bool inner_result = true;
    bool after_inner = false;
    const bool outer = editor::run_guarded([&] {
        inner_result = editor::run_guarded([&] { read_byte(map.data() + 3 * kPage); });
        after_inner = true;
    });
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner_result);
    EXPECT_TRUE(after_inner);
    // With the inner guard gone, the outer one is again the innermost.
    EXPECT_FALSE(editor::run_guarded([&] {
        editor::run_guarded([] {});
        read_byte(map.data() + 3 * kPage);
    }));
}

TEST(MappingGuard, EachThreadCatchesItsOwnFaults) {
    ScratchDir dir;
    TruncatedMapping map(dir);
    std::atomic<int> caught{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                if (!editor::run_guarded([&] { read_byte(map.data() + (1 + i % 3) * kPage); })) ++caught;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(caught.load(), 8 * 50);
}

using MappingGuardDeathTest = ::testing::Test;

TEST_F(MappingGuardDeathTest, FaultWithoutGuardStillKills) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir;
    // Another thread's active guard must not swallow this thread's fault.
    EXPECT_DEATH(
        {
            TruncatedMapping map(dir);
            std::atomic<bool> inside{false};
            std::atomic<bool> stop{false};
            std::thread holder([&] {
                editor::run_guarded([&] {
                    inside = true;
                    while (!stop) std::this_thread::yield();
                });
            });
            while (!inside) std::this_thread::yield();
            read_byte(map.data() + 2 * kPage);
            stop = true;
            holder.join();
        },
        "");
}

}  // namespace
