#include "editor/io/atomic_file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"
#include "socket_node.h"

namespace fs = std::filesystem;
using editor::AtomicFileWriter;

namespace {

mode_t kind_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & S_IFMT;
}

class AtomicFileWriterTest : public ::testing::Test {
protected:
    void TearDown() override { editor::detail::set_temp_number_source(nullptr); }

    fs::path path(const std::string& name) const { return scratch_.path(name); }
    // `p` is absolute, so it replaces the scratch folder in the join.
    void put(const fs::path& p, const std::string& bytes) const { scratch_.write(p.string(), bytes); }
    static std::string get(const fs::path& p) { return ScratchDir::read(p); }
    static mode_t mode_of(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // Hidden temporary files left in the folder.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.front() == '.' && name.ends_with(".tmp")) names.push_back(name);
        }
        return names;
    }

    ScratchDir scratch_;
    const fs::path& dir_ = scratch_.path();
};

TEST_F(AtomicFileWriterTest, TempNameIsHiddenSiblingWithDecimalNumber) {
    fs::path sibling = AtomicFileWriter::make_temp_sibling(path("notes.txt"));
    EXPECT_EQ(sibling.parent_path(), dir_);
    std::string name = sibling.filename().string();
    const std::string head = ".notes.txt.";
    ASSERT_TRUE(name.starts_with(head) && name.ends_with(".tmp")) << name;
    std::string digits = name.substr(head.size(), name.size() - head.size() - 4);
    EXPECT_GE(digits.size(), 1u);
    EXPECT_LE(digits.size(), 20u);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
}

TEST_F(AtomicFileWriterTest, CommitReplacesTargetAndLeavesNoTemp) {
    put(path("a.txt"), "old contents");
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("a.txt")));
    EXPECT_TRUE(writer.is_open());
    fs::path temp = writer.temp_path();
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_EQ(get(path("a.txt")), "old contents") << "target touched before commit";
    // Pieces below and above the internal buffer size, in order.
    std::string big(600 * 1024, 'x');
    EXPECT_TRUE(writer.write("new "));
    EXPECT_TRUE(writer.write(big));
    EXPECT_TRUE(writer.write(" end"));
    ASSERT_TRUE(writer.commit()) << writer.failure_message();
    EXPECT_TRUE(writer.committed());
    EXPECT_FALSE(writer.is_open());
    EXPECT_TRUE(writer.temp_path().empty());
    EXPECT_EQ(writer.target(), path("a.txt"));
    EXPECT_EQ(get(path("a.txt")), "new " + big + " end");
    EXPECT_TRUE(temp_files().empty());
    EXPECT_FALSE(writer.failure());
}

TEST_F(AtomicFileWriterTest, CallsOutOfOrder) {
    AtomicFileWriter never_opened;
    EXPECT_FALSE(never_opened.commit());
    EXPECT_FALSE(never_opened.write("x"));
    ASSERT_TRUE(never_opened.failure());
    EXPECT_EQ(never_opened.failure()->stage, AtomicFileWriter::Stage::Usage);

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("b.txt")));
    ASSERT_TRUE(writer.write("one"));
    ASSERT_TRUE(writer.commit());
    EXPECT_FALSE(writer.write("two")) << "write after commit";
    EXPECT_FALSE(writer.commit()) << "second commit";
    EXPECT_EQ(get(path("b.txt")), "one");
}

TEST_F(AtomicFileWriterTest, OpenCommitWithoutWritesMakesEmptyFile) {
    put(path("c.txt"), "something");
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("c.txt")));
    ASSERT_TRUE(writer.commit());
    EXPECT_TRUE(fs::exists(path("c.txt")));
    EXPECT_EQ(fs::file_size(path("c.txt")), 0u);
}

TEST_F(AtomicFileWriterTest, MissingFolderFailsWithReasonAndCreatesNothing) {
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.open(path("no-such-folder/x.txt")));
    EXPECT_FALSE(writer.is_open());
    EXPECT_TRUE(writer.target().empty());
    EXPECT_TRUE(writer.temp_path().empty());
    ASSERT_TRUE(writer.failure());
    EXPECT_EQ(writer.failure()->stage, AtomicFileWriter::Stage::Open);
    EXPECT_EQ(writer.failure()->error, ENOENT);
    EXPECT_NE(writer.failure_message().find(std::strerror(ENOENT)), std::string::npos) << writer.failure_message();
    EXPECT_FALSE(fs::exists(path("no-such-folder")));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(AtomicFileWriterTest, DestroyOrAbortWithoutCommitRemovesTemp) {
    put(path("kept.txt"), "keep me");
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path("kept.txt")));
        ASSERT_TRUE(writer.write("replacement"));
    }
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path("absent.txt")));
        ASSERT_TRUE(writer.write("never lands"));
        writer.abort();
        EXPECT_FALSE(writer.is_open());
        EXPECT_TRUE(writer.temp_path().empty());
    }
    EXPECT_EQ(get(path("kept.txt")), "keep me");
    EXPECT_FALSE(fs::exists(path("absent.txt")));
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(AtomicFileWriterTest, SecondOpenRemovesFirstTemp) {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("one.txt")));
    fs::path first = writer.temp_path();
    ASSERT_TRUE(writer.write("first"));
    ASSERT_TRUE(writer.open(path("two.txt")));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_NE(writer.temp_path(), first);
    ASSERT_TRUE(writer.write("second"));
    ASSERT_TRUE(writer.commit());
    EXPECT_FALSE(fs::exists(path("one.txt")));
    EXPECT_EQ(get(path("two.txt")), "second");
}

TEST_F(AtomicFileWriterTest, MovesHandTheTempToTheNewOwner) {
    AtomicFileWriter source;
    ASSERT_TRUE(source.open(path("moved.txt")));
    ASSERT_TRUE(source.write("abc"));
    fs::path temp = source.temp_path();

    AtomicFileWriter taken(std::move(source));
    { AtomicFileWriter gone(std::move(source)); }  // destroying a moved-from writer removes nothing
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_TRUE(taken.is_open());

    // Move assignment aborts the destination's own write first.
    AtomicFileWriter other;
    ASSERT_TRUE(other.open(path("other.txt")));
    fs::path other_temp = other.temp_path();
    other = std::move(taken);
    EXPECT_FALSE(fs::exists(other_temp));
    auto& self = other;
    other = std::move(self);  // self-assignment changes nothing
    ASSERT_TRUE(other.write("def"));
    ASSERT_TRUE(other.commit());
    EXPECT_EQ(get(path("moved.txt")), "abcdef");
    EXPECT_FALSE(fs::exists(path("other.txt")));
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(AtomicFileWriterTest, WritersOnManyThreadsGetDistinctNames) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50;
    std::vector<std::vector<std::string>> names(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            std::vector<AtomicFileWriter> writers(kPerThread);
            for (auto& writer : writers) {
                if (writer.open(dir_ / ("t" + std::to_string(t) + ".txt"))) {
                    names[t].push_back(writer.temp_path().filename().string());
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> all;
    for (const auto& list : names) {
        EXPECT_EQ(list.size(), static_cast<size_t>(kPerThread));
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(AtomicFileWriterTest, ExistingPermissionBitsSurviveASave) {
    struct Case {
        const char* name;
        mode_t mode;
    };
    for (Case c : {Case{"secret.env", 0600}, Case{"run.sh", 0755}, Case{"shared.txt", 0664}, Case{"ro.txt", 0444}}) {
        SCOPED_TRACE(c.name);
        put(path(c.name), "before");
        ASSERT_EQ(::chmod(path(c.name).c_str(), c.mode), 0);
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path(c.name)));
        ASSERT_TRUE(writer.write("after"));
        ASSERT_TRUE(writer.commit()) << writer.failure_message();
        EXPECT_EQ(get(path(c.name)), "after");
        EXPECT_EQ(mode_of(path(c.name)), c.mode);
    }
}

TEST_F(AtomicFileWriterTest, NewFileModeFollowsUmaskOrOption) {
    mode_t previous = ::umask(027);
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("fresh.txt")));
    EXPECT_EQ(mode_of(writer.temp_path()), 0600u) << "temporary file is private while written";
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(mode_of(path("fresh.txt")), 0640u);

    AtomicFileWriter::Options options;
    options.new_file_mode = 0600;
    ASSERT_TRUE(writer.open(path("private.rec"), options));
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(mode_of(path("private.rec")), 0600u);
    ::umask(previous);
}

TEST_F(AtomicFileWriterTest, SavingThroughSymlinkUpdatesItsTarget) {
    fs::create_directory(path("real"));
    put(path("real/file.txt"), "old");
    ASSERT_EQ(::chmod(path("real/file.txt").c_str(), 0640), 0);
    fs::create_symlink("real/file.txt", path("link.txt"));   // relative
    fs::create_symlink(path("link.txt"), path("chain.txt"));  // link to a link, absolute

    for (const char* via : {"link.txt", "chain.txt"}) {
        SCOPED_TRACE(via);
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path(via)));
        EXPECT_EQ(writer.temp_path().parent_path(), path("real"));
        ASSERT_TRUE(writer.write(std::string("through ") + via));
        ASSERT_TRUE(writer.commit()) << writer.failure_message();
        EXPECT_EQ(writer.target(), path(via));
        EXPECT_TRUE(fs::is_symlink(path("link.txt")));
        EXPECT_TRUE(fs::is_symlink(path("chain.txt")));
        EXPECT_EQ(get(path("real/file.txt")), std::string("through ") + via);
        EXPECT_EQ(mode_of(path("real/file.txt")), 0640u);
    }

    // A dangling link creates the file it names.
    fs::create_symlink("real/new.txt", path("dangling.txt"));
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("dangling.txt")));
    ASSERT_TRUE(writer.write("made"));
    ASSERT_TRUE(writer.commit());
    EXPECT_TRUE(fs::is_symlink(path("dangling.txt")));
    EXPECT_EQ(get(path("real/new.txt")), "made");

    // A loop of links is refused with a reason.
    fs::create_symlink("loop-b", path("loop-a"));
    fs::create_symlink("loop-a", path("loop-b"));
    EXPECT_FALSE(writer.open(path("loop-a")));
    ASSERT_TRUE(writer.failure());
    EXPECT_EQ(writer.failure()->stage, AtomicFileWriter::Stage::Resolve);
    EXPECT_EQ(writer.failure()->error, ELOOP);
}

TEST_F(AtomicFileWriterTest, ReplacingLinksWritesInPlaceOfTheLinkAndNeverThroughIt) {
    fs::create_directory(path("outside"));
    put(path("outside/victim"), "untouched");
    ASSERT_EQ(::chmod(path("outside/victim").c_str(), 0644), 0);
    fs::create_symlink(path("outside/victim"), path("to-file"));
    fs::create_symlink("to-file", path("chain"));                // a link to the link
    fs::create_symlink(path("outside/none"), path("dangling"));   // names a file not there yet
    fs::create_symlink("loop-b", path("loop-a"));
    fs::create_symlink("loop-a", path("loop-b"));
    fs::create_symlink(path("outside"), path("to-folder"));
    AtomicFileWriter::Options options;
    options.replace_link = true;
    options.new_file_mode = 0600;

    for (const char* name : {"to-file", "chain", "dangling", "loop-a", "to-folder"}) {
        SCOPED_TRACE(name);
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path(name), options)) << writer.failure_message();
        EXPECT_EQ(writer.temp_path().parent_path(), dir_);
        ASSERT_TRUE(writer.write(std::string("generated ") + name));
        ASSERT_TRUE(writer.commit()) << writer.failure_message();
        EXPECT_EQ(kind_of(path(name)), S_IFREG);
        EXPECT_EQ(get(path(name)), std::string("generated ") + name);
        // The new file takes the new-file mode, not the mode of what the link named.
        EXPECT_EQ(mode_of(path(name)), 0600u);
    }
    EXPECT_EQ(get(path("outside/victim")), "untouched");
    EXPECT_EQ(mode_of(path("outside/victim")), 0644u);
    EXPECT_FALSE(fs::exists(path("outside/none")));
    EXPECT_EQ(fs::directory_iterator(path("outside"))->path().filename(), "victim");
    EXPECT_TRUE(temp_files().empty());

    // Something that is neither a file nor a link is still refused.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.open(path("fifo"), options));
    EXPECT_EQ(writer.failure_message(), "not a regular file");
    // A link that appears at the target after the open is replaced too.
    put(path("plain"), "old");
    ASSERT_TRUE(writer.open(path("plain"), options));
    ASSERT_TRUE(writer.write("new"));
    fs::remove(path("plain"));
    fs::create_symlink(path("outside/victim"), path("plain"));
    ASSERT_TRUE(writer.commit()) << writer.failure_message();
    EXPECT_EQ(kind_of(path("plain")), S_IFREG);
    EXPECT_EQ(get(path("outside/victim")), "untouched");
}

uint64_t g_next_number = 0;
uint64_t counting_source() { return g_next_number++ / 2; }  // each number is handed out twice
uint64_t constant_source() { return 7; }

TEST_F(AtomicFileWriterTest, PlantedLinkAtTempNameIsNotFollowed) {
    put(path("victim"), "untouched");
    put(path("doc.txt"), "old");
    g_next_number = 0;
    editor::detail::set_temp_number_source(&counting_source);
    // The first name the writer tries is ".doc.txt.0.tmp": plant a link there.
    fs::path planted = AtomicFileWriter::make_temp_sibling(path("doc.txt"));
    ASSERT_EQ(planted.filename(), ".doc.txt.0.tmp");
    fs::create_symlink(path("victim"), planted);

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("doc.txt"))) << writer.failure_message();
    EXPECT_NE(writer.temp_path(), planted);
    EXPECT_EQ(writer.temp_path().filename(), ".doc.txt.1.tmp");
    ASSERT_TRUE(writer.write("new"));
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(get(path("doc.txt")), "new");
    EXPECT_EQ(get(path("victim")), "untouched");
    EXPECT_TRUE(fs::is_symlink(planted)) << "someone else's entry is left alone";

    // When every name clashes the open gives up with a reason.
    editor::detail::set_temp_number_source(&constant_source);
    put(AtomicFileWriter::make_temp_sibling(path("doc.txt")), "squatter");
    EXPECT_FALSE(writer.open(path("doc.txt")));
    ASSERT_TRUE(writer.failure());
    EXPECT_EQ(writer.failure()->stage, AtomicFileWriter::Stage::Open);
    EXPECT_EQ(writer.failure()->error, EEXIST);
    EXPECT_EQ(get(path("doc.txt")), "new");
}

TEST_F(AtomicFileWriterTest, RenameFailureRemovesTempAndReports) {
    // The folder (with the temporary file in it) vanishes before the commit.
    fs::create_directory(path("folder"));
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("folder/target.txt")));
    ASSERT_TRUE(writer.write("data"));
    fs::remove_all(path("folder"));
    EXPECT_FALSE(writer.commit());
    EXPECT_FALSE(writer.committed());
    ASSERT_TRUE(writer.failure());
    EXPECT_EQ(writer.failure()->stage, AtomicFileWriter::Stage::Rename);
    EXPECT_EQ(writer.failure()->error, ENOENT);
    EXPECT_FALSE(fs::exists(path("folder")));
    EXPECT_TRUE(temp_files().empty());
}

// The file-size limit makes write(2) fail with EFBIG part way through. It is
// set in a child process so that the test runner keeps its own limits.
TEST_F(AtomicFileWriterTest, WriteFailureLeavesTargetByteIdenticalAndNoTemp) {
    const std::string original = "the original contents\n";
    put(path("limited.txt"), original);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = 64 * 1024;
        limit.rlim_max = RLIM_INFINITY;
        int code = 0;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        AtomicFileWriter writer;
        if (!writer.open(path("limited.txt"))) _exit(11);
        std::string chunk(16 * 1024, 'z');
        bool all = true;
        for (int i = 0; i < 32; ++i) all = writer.write(chunk) && all;
        bool committed = writer.commit();
        if (committed) code |= 1;
        if (!writer.failure()) code |= 2;
        std::string report;
        if (writer.failure()) {
            report = std::to_string(static_cast<int>(writer.failure()->stage)) + " " +
                     std::to_string(writer.failure()->error) + " " + writer.failure_message();
        }
        (void)all;
        (void)!::write(pipe_fds[1], report.data(), report.size());
        ::close(pipe_fds[1]);
        _exit(code);
    }
    ::close(pipe_fds[1]);
    std::string report;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
    std::string expected = std::to_string(static_cast<int>(AtomicFileWriter::Stage::Write)) + " " +
                           std::to_string(EFBIG) + " ";
    EXPECT_EQ(report.rfind(expected, 0), 0u) << report;
    EXPECT_NE(report.find(std::strerror(EFBIG)), std::string::npos) << report;
    EXPECT_EQ(get(path("limited.txt")), original);
    EXPECT_TRUE(temp_files().empty());
}

}  // namespace

TEST_F(AtomicFileWriterTest, RefusesTargetsThatAreNotRegularFilesBeforeMakingATemporaryFile) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const fs::path socket_path = path("socket");
    ASSERT_TRUE(make_socket_node(socket_path)) << std::strerror(errno);
    fs::create_directory(path("folder"));
    fs::create_symlink(path("fifo"), path("link-to-fifo"));

    struct Case {
        const char* name;
        fs::path target;
        fs::path checked;  // what must keep its kind
        mode_t kind;
    };
    const Case cases[] = {
        {"fifo", path("fifo"), path("fifo"), S_IFIFO},
        {"unix socket", socket_path, socket_path, S_IFSOCK},
        {"folder", path("folder"), path("folder"), S_IFDIR},
        {"link to a fifo", path("link-to-fifo"), path("fifo"), S_IFIFO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFileWriter writer;
        EXPECT_FALSE(writer.open(c.target));
        ASSERT_TRUE(writer.failure().has_value());
        EXPECT_EQ(writer.failure()->stage, AtomicFileWriter::Stage::NotRegular);
        EXPECT_EQ(writer.failure_message(), "not a regular file");
        EXPECT_FALSE(writer.is_open());
        EXPECT_TRUE(writer.temp_path().empty());
        EXPECT_EQ(kind_of(c.checked), c.kind);
    }
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(kind_of(path("link-to-fifo")), S_IFLNK);
}

TEST_F(AtomicFileWriterTest, RefusesATargetThatBecameAFifoWhileWriting) {
    put(path("a.txt"), "old");
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path("a.txt")));
    ASSERT_TRUE(writer.write("new"));
    fs::remove(path("a.txt"));
    ASSERT_EQ(::mkfifo(path("a.txt").c_str(), 0600), 0);
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(writer.failure_message(), "not a regular file");
    EXPECT_EQ(kind_of(path("a.txt")), S_IFIFO);
    EXPECT_TRUE(temp_files().empty());
}
