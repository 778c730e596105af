// Both sides of the hand-over in one process (the client's local loop
// serves the server), and against raw sockets and child processes for the
// peers that misbehave. Each test gets its own private runtime folder.
#include "app/shell/instance/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/shell/instance/handover_message.h"
#include "app/shell/instance/instance_name.h"
#include "app/shell/instance/private_runtime_folder.h"
#include "qt_printers.h"

namespace {

using zun_app::SingleInstance;

constexpr uid_t kOtherUid = 65534;  // "nobody"

// Sets $XDG_RUNTIME_DIR for one test and puts it back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() : env_("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path())) {}
    QString name() const { return QStringLiteral("Zun-instance-74657374"); }
    QString socket_path() const { return runtime_.path() + '/' + name(); }

    QTemporaryDir runtime_;  // made with mode 0700
    ScopedEnv env_;
};

sockaddr_un unix_address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    return addr;
}

// A raw client socket connected to `path`; -1 on failure.
int raw_connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un addr = unix_address(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    ::close(fd);
    return -1;
}

// A raw listening socket at `path`; -1 on failure.
int raw_listen(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un addr = unix_address(path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0) return fd;
    ::close(fd);
    return -1;
}

bool drop_to(uid_t uid) { return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0; }

// Runs the event loop until `child` exits; its exit status, or -1.
int wait_child_serving_events(pid_t child) {
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        QTest::qWait(10);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

TEST(SingleInstanceName, FollowsTheUserVariables) {
    struct Case {
        const char* username;  // nullptr: unset
        const char* user;
        const char* expected;
    };
    const Case cases[] = {
        {"alice", "bob", "Zun-instance-616c696365"},
        {nullptr, "bob", "Zun-instance-626f62"},
        {nullptr, "José", "Zun-instance-4a6f73c3a9"},
        {"", "bob", "Zun-instance-"},
        {nullptr, "", "Zun-instance-"},
        {nullptr, nullptr, "Zun-instance-64656661756c74"},
    };
    const QByteArray old_username = qgetenv("USERNAME"), old_user = qgetenv("USER");
    const bool had_username = qEnvironmentVariableIsSet("USERNAME"), had_user = qEnvironmentVariableIsSet("USER");
    for (const Case& c : cases) {
        c.username ? qputenv("USERNAME", c.username) : qunsetenv("USERNAME");
        c.user ? qputenv("USER", c.user) : qunsetenv("USER");
        EXPECT_EQ(zun_app::single_instance_name(), QString::fromUtf8(c.expected));
    }
    had_username ? qputenv("USERNAME", old_username) : qunsetenv("USERNAME");
    had_user ? qputenv("USER", old_user) : qunsetenv("USER");
}

TEST(PrivateRuntimeFolder, AcceptsOnlyAFolderOfOursWithMode700) {
    QTemporaryDir base;
    const QString ok = base.path() + "/ok", open = base.path() + "/open", file = base.path() + "/file",
                  link = base.path() + "/link";
    ASSERT_EQ(::mkdir(QFile::encodeName(ok), 0700), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(open), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open), 0755), 0);
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_EQ(::symlink(QFile::encodeName(ok), QFile::encodeName(link)), 0);
    EXPECT_EQ(zun_app::check_private_folder(ok), QString());
    EXPECT_NE(zun_app::check_private_folder(open), QString());
    EXPECT_NE(zun_app::check_private_folder(file), QString());
    EXPECT_NE(zun_app::check_private_folder(link), QString()) << "a link is refused even to a good folder";
    EXPECT_NE(zun_app::check_private_folder(base.path() + "/missing"), QString());

    {
        ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(ok + "/"));
        EXPECT_EQ(zun_app::private_runtime_folder().path, ok);
    }
    {
        // Without a runtime folder one of our own is made in the temporary folder.
        ScopedEnv env("XDG_RUNTIME_DIR", "");
        const zun_app::RuntimeFolder own = zun_app::private_runtime_folder();
        EXPECT_EQ(own.path, QDir::tempPath() + QStringLiteral("/zun-%1").arg(::geteuid())) << own.problem.toStdString();
        EXPECT_EQ(zun_app::check_private_folder(own.path), QString());
    }
}

TEST_F(SingleInstanceTest, HandsPathsToTheRunningCopyOnce) {
    SingleInstance primary(name());
    ASSERT_TRUE(primary.startPrimary());
    EXPECT_EQ(primary.socketPath(), socket_path());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(socket_path()), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket itself is the user's only";
    QSignalSpy received(&primary, &SingleInstance::pathsReceived);

    // A live owner keeps the name; the second launch hands over instead.
    SingleInstance second(name());
    EXPECT_FALSE(second.startPrimary());
    const QStringList paths{QStringLiteral("/home/ана/Отчёт.txt"), QStringLiteral("/srv/مرحبا 😀.md")};
    EXPECT_TRUE(second.sendToRunning(paths));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() >= 1; }, 5000));
    EXPECT_EQ(received.at(0).at(0).toStringList(), paths);

    // An empty list is a message too (it only raises the window).
    EXPECT_TRUE(second.sendToRunning({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() >= 2; }, 5000));
    EXPECT_EQ(received.at(1).at(0).toStringList(), QStringList());
    QTest::qWait(50);
    EXPECT_EQ(received.count(), 2);

    // After stop the name is free at once (a restarting copy).
    primary.stop();
    EXPECT_FALSE(QFile::exists(socket_path()));
    SingleInstance next(name());
    EXPECT_TRUE(next.startPrimary());
}

TEST_F(SingleInstanceTest, NoServerOrASocketNobodyListensOnFails) {
    SingleInstance client(name());
    EXPECT_FALSE(client.sendToRunning({QStringLiteral("/a")}));

    // A leftover socket file nobody listens on is refused the same way.
    const int fd = raw_listen(socket_path().toStdString());
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socket_path()));
    EXPECT_FALSE(client.sendToRunning({QStringLiteral("/a")}));
}

TEST_F(SingleInstanceTest, ReclaimsTheNameOfAKilledCopy) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const std::string path = socket_path().toStdString();
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = raw_listen(path);
        const char byte = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(QFile::exists(socket_path())) << "the killed copy left its socket behind";

    SingleInstance primary(name());
    ASSERT_TRUE(primary.startPrimary());
    QSignalSpy received(&primary, &SingleInstance::pathsReceived);
    EXPECT_TRUE(SingleInstance(name()).sendToRunning({QStringLiteral("/b")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
}

TEST_F(SingleInstanceTest, AMessageInOneBytePiecesIsEmittedOnceAfterTheLast) {
    SingleInstance primary(name());
    ASSERT_TRUE(primary.startPrimary());
    QSignalSpy received(&primary, &SingleInstance::pathsReceived);
    QStringList paths;
    for (int i = 0; i < 5000; ++i) paths.append(QStringLiteral("/srv/данные/%1.txt").arg(i));
    const QByteArray message = zun_app::encode_handover(paths);

    std::atomic<int> answer{-2};
    std::atomic<bool> sent_all{false};
    std::thread writer([&] {
        const int fd = raw_connect(socket_path().toStdString());
        if (fd < 0) return;
        for (qsizetype i = 0; i < message.size(); ++i) {
            if (::send(fd, message.constData() + i, 1, MSG_NOSIGNAL) != 1) break;
            if (i % 4096 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sent_all = true;
        char ack = 0;
        answer = ::recv(fd, &ack, 1, 0) == 1 ? ack : -1;
        ::close(fd);
    });
    const bool got = QTest::qWaitFor([&] { return received.count() >= 1 && answer != -2; }, 60000);
    writer.join();
    ASSERT_TRUE(got);
    EXPECT_TRUE(sent_all);
    EXPECT_EQ(answer, zun_app::kHandoverAck);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), paths);
}

TEST_F(SingleInstanceTest, BrokenAndHostileClientsGiveNoSignalAndTheServerGoesOn) {
    SingleInstance primary(name());
    ASSERT_TRUE(primary.startPrimary());
    QSignalSpy received(&primary, &SingleInstance::pathsReceived);
    const QByteArray whole = zun_app::encode_handover({QStringLiteral("/half/of/it")});
    const std::string path = socket_path().toStdString();

    {  // gone mid-message
        const int fd = raw_connect(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, whole.constData(), 9, MSG_NOSIGNAL), 9);
        QTest::qWait(50);
        ::close(fd);
    }
    {  // a count that no message can hold: dropped before anything is reserved
        const int fd = raw_connect(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, "\xFF\xFF\xFF\xF0", 4, MSG_NOSIGNAL), 4);
        char byte = 0;
        bool closed = false;
        (void)QTest::qWaitFor([&] { return closed = ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }, 5000);
        EXPECT_TRUE(closed) << "the server hangs up";
        ::close(fd);
    }
    {  // a complete message whose sender already gave up is not taken
        const int fd = raw_connect(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, whole.constData(), whole.size(), MSG_NOSIGNAL), whole.size());
        ::close(fd);
    }
    QTest::qWait(200);
    EXPECT_EQ(received.count(), 0);

    EXPECT_TRUE(SingleInstance(name()).sendToRunning({QStringLiteral("/still/served")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList({"/still/served"}));
}

TEST_F(SingleInstanceTest, AnIdleConnectionIsDropped) {
    SingleInstance primary(name());
    ASSERT_TRUE(primary.startPrimary());
    const int fd = raw_connect(socket_path().toStdString());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, "\0\0", 2, MSG_NOSIGNAL), 2);
    char byte = 0;
    QTest::qWait(500);
    EXPECT_NE(::recv(fd, &byte, 1, MSG_DONTWAIT), 0) << "not dropped at once";
    bool closed = false;
    (void)QTest::qWaitFor([&] { return closed = ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; },
                          SingleInstance::kIdleTimeoutMs + 10000);
    EXPECT_TRUE(closed);
    ::close(fd);
}

TEST_F(SingleInstanceTest, AFrozenCopyThatNeverAnswersIsNotTrusted) {
    // Listening but never accepting: the kernel takes the connection and the
    // bytes, nobody reads them.
    const int fd = raw_listen(socket_path().toStdString());
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(SingleInstance(name()).sendToRunning({QStringLiteral("/a")}));
    ::close(fd);
}

TEST(SingleInstanceFolder, AnUnsafeFolderMeansNoServerAndNoHandOver) {
    QTemporaryDir base;
    const QString open = base.path() + "/open";
    ASSERT_EQ(::mkdir(QFile::encodeName(open), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open), 0755), 0);
    QStringList folders{open};
    if (::geteuid() == 0) {
        const QString foreign = base.path() + "/foreign";
        ASSERT_EQ(::mkdir(QFile::encodeName(foreign), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(foreign), kOtherUid, kOtherUid), 0);
        folders.append(foreign);
    }
    for (const QString& folder : folders) {
        ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        SingleInstance instance(QStringLiteral("Zun-instance-74657374"));
        EXPECT_TRUE(instance.socketPath().isEmpty()) << folder.toStdString();
        EXPECT_FALSE(instance.startPrimary());
        EXPECT_FALSE(instance.sendToRunning({QStringLiteral("/a")}));
        EXPECT_FALSE(QFile::exists(folder + "/Zun-instance-74657374"));
    }
}

// A listener of another user placed under our name is neither handed paths
// nor deferred to.
TEST_F(SingleInstanceTest, RootOnlyAForeignServerIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    QTemporaryDir scratch(QDir::tempPath() + "/zun-foreign-XXXXXX");
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()), 0777), 0);
    const std::string foreign_path = (scratch.path() + "/listener").toStdString();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte = 'n';
        if (drop_to(kOtherUid)) {
            const int fd = raw_listen(foreign_path);
            if (fd >= 0) {
                ::chmod(foreign_path.c_str(), 0777);
                byte = 'y';
            }
        }
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    ASSERT_EQ(::rename(foreign_path.c_str(), QFile::encodeName(socket_path()).constData()), 0);

    SingleInstance launch(name());
    EXPECT_FALSE(launch.sendToRunning({QStringLiteral("/secret/plan.txt")}));
    EXPECT_TRUE(launch.startPrimary()) << "the foreign listener does not keep our name";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A client of another user that reaches the socket (here through a link
// with opened permissions) is dropped without an answer or a signal.
TEST_F(SingleInstanceTest, RootOnlyAForeignClientIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    SingleInstance primary(name());
    ASSERT_TRUE(primary.startPrimary());
    QSignalSpy received(&primary, &SingleInstance::pathsReceived);
    QTemporaryDir scratch(QDir::tempPath() + "/zun-foreign-XXXXXX");
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()), 0755), 0);
    const QString link = scratch.path() + "/link";
    ASSERT_EQ(::link(QFile::encodeName(socket_path()), QFile::encodeName(link)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(link), 0777), 0);
    const std::string link_path = link.toStdString();
    const QByteArray message = zun_app::encode_handover({QStringLiteral("/from/elsewhere")});

    const pid_t child = ::fork();
    if (child == 0) {
        // 0: refused without an answer; 1: answered; 2: could not even try.
        if (!drop_to(kOtherUid)) ::_exit(2);
        const int fd = raw_connect(link_path);
        if (fd < 0) ::_exit(2);
        if (::send(fd, message.constData(), message.size(), MSG_NOSIGNAL) < 0) ::_exit(0);
        char ack = 0;
        ::_exit(::recv(fd, &ack, 1, 0) == 1 ? 1 : 0);
    }
    EXPECT_EQ(wait_child_serving_events(child), 0);
    QTest::qWait(50);
    EXPECT_EQ(received.count(), 0);
}

}  // namespace
