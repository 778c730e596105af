#include "app/editor_tab/helpers/legacy_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

constexpr char kHolderPath[] = "ZUN_TEST_LOCK_HOLDER";
constexpr char kHolderMode[] = "ZUN_TEST_LOCK_MODE";

// Run only as the child of the tests below: takes the lock named in the
// environment the way an earlier release did, then either exits without
// releasing it or holds it until its standard input closes.
TEST(LegacyLockHolderProcess, TakesTheLockItIsGiven) {
    const QString path = qEnvironmentVariable(kHolderPath);
    if (path.isEmpty()) GTEST_SKIP() << "only as the lock-holding child of the legacy lock tests";
    QLockFile* lock = new QLockFile(path);  // never destroyed: the file stays behind
    if (!lock->tryLock(0)) std::_Exit(3);
    std::cout << "locked" << std::endl;
    if (qEnvironmentVariable(kHolderMode) == QStringLiteral("hold")) {
        std::string line;
        std::getline(std::cin, line);
    }
    std::_Exit(0);
}

class LegacyLock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        document_ = dir_.filePath(QStringLiteral("отчёт 2024.txt"));
        QFile file(document_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text\n");
    }
    void TearDown() override {
        if (holder_.state() != QProcess::NotRunning) {
            holder_.closeWriteChannel();
            holder_.waitForFinished(30000);
        }
    }

    QString lock_path() const { return legacy_lock::lock_path_for(document_); }

    // Starts a child that takes the document's lock; waits until it has.
    void start_holder(const char* mode) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kHolderPath, lock_path());
        environment.insert(kHolderMode, mode);
        holder_.setProcessEnvironment(environment);
        holder_.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=LegacyLockHolderProcess.*")});
        ASSERT_TRUE(holder_.waitForStarted(30000));
        QByteArray output;
        while (!output.contains("locked") && holder_.waitForReadyRead(30000)) output += holder_.readAllStandardOutput();
        ASSERT_TRUE(output.contains("locked")) << output.constData();
    }

    QTemporaryDir dir_;
    QString document_;
    QProcess holder_;
};

TEST_F(LegacyLock, NamesAHiddenFileBesideTheDocument) {
    EXPECT_EQ(lock_path(), QFileInfo(document_).absolutePath() + QStringLiteral("/.отчёт 2024.txt.editor.lock"));
    EXPECT_EQ(legacy_lock::lock_path_for(QStringLiteral("/a/b/c.md")), QStringLiteral("/a/b/.c.md.editor.lock"));
}

TEST_F(LegacyLock, TheLockOfAnExitedProcessIsRemoved) {
    start_holder("exit");
    ASSERT_TRUE(holder_.waitForFinished(30000));
    ASSERT_EQ(holder_.exitCode(), 0);
    ASSERT_TRUE(QFileInfo::exists(lock_path())) << "the child left its lock behind";
    legacy_lock::remove_if_stale(document_);
    EXPECT_FALSE(QFileInfo::exists(lock_path()));
    EXPECT_TRUE(QFileInfo::exists(document_));
}

TEST_F(LegacyLock, TheLockOfARunningProcessStaysWhateverItsAge) {
    start_holder("hold");
    // Years old, and still held.
    QFile lock_file(lock_path());
    ASSERT_TRUE(lock_file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock_file.setFileTime(QDateTime::currentDateTime().addYears(-3), QFileDevice::FileModificationTime));
    lock_file.close();
    const QByteArray before = [&] {
        QFile f(lock_path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    legacy_lock::remove_if_stale(document_);
    ASSERT_TRUE(QFileInfo::exists(lock_path()));
    QFile after(lock_path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(LegacyLock, NothingIsCreatedAndOtherFilesAreLeftAlone) {
    legacy_lock::remove_if_stale(document_);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("отчёт 2024.txt")});
    legacy_lock::remove_if_stale(dir_.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    // A file of another format under the lock's name: not a lock it can judge.
    QFile other(lock_path());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("this is a note, not a lock\n");
    other.close();
    legacy_lock::remove_if_stale(document_);
    ASSERT_TRUE(QFileInfo::exists(lock_path()));
    QFile again(lock_path());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("this is a note, not a lock\n"));
}

}  // namespace
}  // namespace zun_app
