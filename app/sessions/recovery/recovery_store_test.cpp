// The records store: names, lookups in both folders, the orphan scan, the
// folders a new record goes to, and the records it refuses to trust.
#include "app/sessions/recovery/recovery_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <utime.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "editor/recovery/recovery_record.h"
#include "qt_message_capture.h"

namespace {

namespace store = zun_app::recovery_store;

QString new_id() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

mode_t mode_of(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A sound record file at `path`, its folders made as the store makes them.
void put_record(const QString& path, const std::string& title = "Заметки") {
    ASSERT_TRUE(editor::recovery::prepare_folder(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString()));
    editor::recovery::Record record;
    record.kind = "text";
    record.title = title;
    record.encoding = "utf-8";
    ASSERT_TRUE(editor::recovery::write(QFile::encodeName(path).toStdString(), record));
}

void set_mtime(const QString& path, time_t seconds) {
    struct utimbuf times {seconds, seconds};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

QStringList recovery_lines(const zun_test::QtMessageCapture& log) {
    QStringList lines;
    for (const QString& line : log.warnings()) {
        if (line.startsWith(QLatin1String("recovery: "))) lines << line;
    }
    return lines;
}

class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(store::app_dir()).removeRecursively();
        owner_ = dir_.filePath(QStringLiteral("Проект/.zun/.zunproject"));
    }
    void TearDown() override { QDir(store::app_dir()).removeRecursively(); }

    QTemporaryDir dir_;
    QString owner_;
};

TEST_F(RecoveryStoreTest, NamesAndFolders) {
    EXPECT_EQ(store::file_for(QStringLiteral("/a/b"), QStringLiteral("x")), QStringLiteral("/a/b/x.zunrec"));
    EXPECT_EQ(store::file_for(QString(), QStringLiteral("not-an-id")), QStringLiteral("/not-an-id.zunrec"));
    EXPECT_TRUE(store::app_dir().endsWith(QLatin1String("/Pellor/Zun/recovery"))) << store::app_dir().toStdString();
    EXPECT_EQ(store::project_dir(owner_), dir_.filePath(QStringLiteral("Проект/.zun/recovery")));
    EXPECT_FALSE(QFileInfo::exists(store::app_dir()));  // naming makes nothing
}

TEST_F(RecoveryStoreTest, FindLooksInTheProjectFirstAndTakesTheNewerOfTwo) {
    const QString id = new_id();
    EXPECT_TRUE(store::find(owner_, id).isEmpty());

    const QString in_app = store::file_for(store::app_dir(), id);
    put_record(in_app);
    EXPECT_EQ(store::find(QString(), id), in_app);
    EXPECT_EQ(store::find(owner_, id), in_app);

    const QString in_project = store::file_for(store::project_dir(owner_), id);
    put_record(in_project);
    set_mtime(in_app, 1'700'000'000);
    set_mtime(in_project, 1'700'000'100);
    zun_test::QtMessageCapture log;
    EXPECT_EQ(store::find(owner_, id), in_project);
    EXPECT_EQ(recovery_lines(log).size(), 1);
    // A free tab's record is only looked for in the application folder.
    EXPECT_EQ(store::find(QString(), id), in_app);

    // The fallback write landed in the application folder later: newer wins.
    set_mtime(in_app, 1'700'000'200);
    log.clear();
    EXPECT_EQ(store::find(owner_, id), in_app);
    ASSERT_EQ(recovery_lines(log).size(), 1);
    EXPECT_TRUE(recovery_lines(log)[0].contains(QDir::toNativeSeparators(in_project)));
}

TEST_F(RecoveryStoreTest, FindAcceptsOnlyUuids) {
    for (const QString& id : {QStringLiteral("notes"), QStringLiteral("00000000-0000-0000-0000-000000000000"),
                              QStringLiteral("0123456789abcdef0123456789abcdef"), QString()}) {
        put_record(store::file_for(store::app_dir(), id));
        EXPECT_TRUE(store::find(QString(), id).isEmpty()) << id.toStdString();
    }
    const QString upper = new_id().toUpper();
    put_record(store::file_for(store::app_dir(), upper));
    EXPECT_FALSE(store::find(QString(), upper).isEmpty());
}

// Tests run as root here, so ownership is shown with chown and the other
// refusals with links, FIFOs and mode bits.
TEST_F(RecoveryStoreTest, UntrustedRecordsArePassedOverWithOneLine) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"symbolic link", [this](const QString& path) {
             const QString real = dir_.filePath(QStringLiteral("elsewhere.zunrec"));
             put_record(real);
             ASSERT_TRUE(QFile::link(real, path));
         }},
        {"FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"group-writable", [](const QString& path) {
             put_record(path);
             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0620), 0);
         }},
        {"others-writable", [](const QString& path) {
             put_record(path);
             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0602), 0);
         }},
        {"another user's", [](const QString& path) {
             put_record(path);
             ASSERT_EQ(::chown(QFile::encodeName(path).constData(), ::geteuid() + 4242, ::getegid()), 0);
         }},
    };
    for (const Case& c : cases) {
        QDir(store::app_dir()).removeRecursively();
        ASSERT_TRUE(editor::recovery::prepare_folder(QFile::encodeName(store::app_dir()).toStdString()));
        const QString id = new_id();
        const QString path = store::file_for(store::app_dir(), id);
        c.make(path);
        zun_test::QtMessageCapture log;
        EXPECT_TRUE(store::find(QString(), id).isEmpty()) << c.name;
        EXPECT_EQ(recovery_lines(log).size(), 1) << c.name;
        log.clear();
        EXPECT_TRUE(store::orphans(store::app_dir(), {}).isEmpty()) << c.name;
        EXPECT_EQ(recovery_lines(log).size(), 1) << c.name;
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo::exists(path)) << c.name << ": left as it is";
    }
}

TEST_F(RecoveryStoreTest, OrphansAreUuidRecordsNeitherKnownNorLive) {
    const QString folder = store::app_dir();
    QStringList ids;
    for (int i = 0; i < 4; ++i) ids << new_id();
    for (const QString& id : ids) put_record(store::file_for(folder, id));
    put_record(folder + QStringLiteral("/notes.zunrec"));
    put_record(folder + QStringLiteral("/") + new_id() + QStringLiteral(".zunrec.bak"));
    QDir().mkdir(store::file_for(folder, new_id()));  // a folder with a record's name

    store::mark_live(ids[1]);
    const QStringList found = store::orphans(folder, {ids[2]});
    store::unmark_live(ids[1]);
    QStringList expected{ids[0], ids[3]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(store::orphans(dir_.filePath(QStringLiteral("missing")), {}).isEmpty());
}

TEST_F(RecoveryStoreTest, LiveIds) {
    const QString id = new_id();
    EXPECT_FALSE(store::is_live(id));
    store::mark_live(id);
    EXPECT_TRUE(store::is_live(id));
    store::unmark_live(id);
    EXPECT_FALSE(store::is_live(id));
}

TEST_F(RecoveryStoreTest, WritableDirIsTheProjectsOwnerOnlyFolderWithItsIgnoreFile) {
    const QString folder = store::writable_dir_for(owner_);
    EXPECT_EQ(folder, store::project_dir(owner_));
    EXPECT_EQ(mode_of(folder), 0700u);
    QFile ignore(QFileInfo(owner_).absolutePath() + QStringLiteral("/.gitignore"));
    ASSERT_TRUE(ignore.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ignore.readAll().split('\n').contains("recovery/"));

    EXPECT_EQ(store::writable_dir_for(QString()), store::app_dir());
    EXPECT_EQ(mode_of(store::app_dir()), 0700u);
}

TEST_F(RecoveryStoreTest, WritableDirFallsBackToTheApplicationFolder) {
    struct Case {
        const char* name;
        const char* blocked;  // a regular file put where this folder goes
    };
    const Case cases[] = {
        {"project folder is a file", "Проект"},
        {".zun is a file", "Проект/.zun"},
        {"records folder is a file", "Проект/.zun/recovery"},
        {"ignore file is a folder", "Проект/.zun/.gitignore/"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString owner = dir.filePath(QStringLiteral("Проект/.zun/.zunproject"));
        QString blocked = dir.filePath(QString::fromUtf8(c.blocked));
        if (blocked.endsWith('/')) {
            ASSERT_TRUE(QDir().mkpath(blocked)) << c.name;
        } else {
            QDir().mkpath(QFileInfo(blocked).absolutePath());
            QFile file(blocked);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
        }
        EXPECT_EQ(store::writable_dir_for(owner), store::app_dir()) << c.name;
    }
    // Neither folder can be had.
    QDir(store::app_dir()).removeRecursively();
    QDir().mkpath(QFileInfo(store::app_dir()).absolutePath());
    {
        QFile file(store::app_dir());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(store::writable_dir_for(QString()).isEmpty());
    QFile::remove(store::app_dir());
}

constexpr char kLockChildVar[] = "ZUN_RECORDS_LOCK_CHILD_DATA";

// Run by the test below in a second process sharing this one's data folder.
TEST(RecordsLockChild, TriesTheLock) {
    if (!qEnvironmentVariableIsSet(kLockChildVar)) GTEST_SKIP() << "run by TheRecordsLockIsHeldForTheProcess";
    qputenv("XDG_DATA_HOME", qgetenv(kLockChildVar));
    zun_test::QtMessageCapture log;
    const bool held = store::hold_records_lock();
    std::printf("held %d\n", held ? 1 : 0);
    for (const QString& line : log.warnings()) std::printf("log %s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

TEST_F(RecoveryStoreTest, TheRecordsLockIsHeldForTheProcess) {
    EXPECT_TRUE(store::hold_records_lock());
    EXPECT_TRUE(store::hold_records_lock());

    // A second copy of the program sharing the folders does not get it, and
    // says why.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kLockChildVar), qEnvironmentVariable("XDG_DATA_HOME"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecordsLockChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QLatin1String("held 0"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("log recovery: ")) &&
                out.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
        << out.toStdString();
}

}  // namespace
