#include "app/projects/services/zun_gitignore.h"

#include <sys/stat.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/git_sandbox.h"

namespace {

const QByteArray kAll = "*.zunftab*\n.zunsession\n*.zuncidx*\n*index-report.txt*\n*search-report.txt*\nrecovery/\n";

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(ZunGitignore, AppendsOnlyTheMissingPrivatePatterns) {
    struct Case {
        const char* name;
        QByteArray before;  // "<none>": no file
        QByteArray after;
    };
    const Case cases[] = {
        {"new file", "<none>", kAll},
        {"empty file", "", kAll},
        {"user lines without a final line feed", "# мои файлы\nbuild", "# мои файлы\nbuild\n" + kAll},
        {"some present, padded and CR LF", "  recovery/  \r\n.zunsession\n",
         "  recovery/  \r\n.zunsession\n*.zunftab*\n*.zuncidx*\n*index-report.txt*\n*search-report.txt*\n"},
        {"complete", kAll, kAll},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral(".gitignore"));
        if (c.before != "<none>") write(path, c.before);
        EXPECT_TRUE(zun_app::ensure_zun_gitignore(dir.path())) << c.name;
        EXPECT_EQ(read(path), c.after) << c.name;
        // A second call finds nothing to add.
        EXPECT_TRUE(zun_app::ensure_zun_gitignore(dir.path())) << c.name;
        EXPECT_EQ(read(path), c.after) << c.name;
    }
}

TEST(ZunGitignore, FailsWhenTheFolderCannotHoldIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write(dir.filePath(QStringLiteral("file")), "x");
    EXPECT_FALSE(zun_app::ensure_zun_gitignore(dir.filePath(QStringLiteral("file"))));
    EXPECT_FALSE(zun_app::ensure_zun_gitignore(dir.filePath(QStringLiteral("missing/.zun"))));
}

TEST(ZunGitignore, RefusesALinkOrAFifoAtItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("outside"));
    write(outside, "mine\n");
    const QString zun = dir.filePath(QStringLiteral(".zun"));
    ASSERT_TRUE(QDir().mkpath(zun));
    const QString path = zun + QStringLiteral("/.gitignore");
    for (const QString& target : {outside, dir.filePath(QStringLiteral("nowhere"))}) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
        EXPECT_FALSE(zun_app::ensure_zun_gitignore(zun)) << qPrintable(target);
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    EXPECT_EQ(read(outside), "mine\n");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nowhere"))));

    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(zun_app::ensure_zun_gitignore(zun));  // returns at once instead of blocking
}

// Git itself is the judge: every name the program generates in ".zun" is
// ignored, the project file and the search rules stay tracked.
TEST(ZunGitignore, GitIgnoresTheGeneratedNamesAndTracksTheProjectsOwnFiles) {
    if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
    GitSandbox repo;
    struct Case {
        const char* rel;
        bool ignored;
    };
    const Case cases[] = {
        {".zun/cbf29ce484222325.zunftab", true},
        {".zun/.cbf29ce484222325.zunftab.8812.tmp", true},
        {".zun/.zunsession", true},
        {".zun/af63dc4c8601ec8c.zuncidx/manifest", true},
        {".zun/af63dc4c8601ec8c.zuncidx/0.seg", true},
        {".zun/recovery/r", true},
        {".zun/recovery/записи/😀.zunrec", true},
        {".zun/index-report.txt", true},
        {".zun/search-report.txt", true},
        {".zun/.zunproject", false},
        {".zun/search.json", false},
    };
    for (const Case& c : cases) repo.file(c.rel);
    const QString zun = QFile::decodeName((repo.root() / ".zun").c_str());
    ASSERT_TRUE(zun_app::ensure_zun_gitignore(zun));
    for (const Case& c : cases) {
        int status = -1;
        repo.run(std::string("check-ignore -q '") + c.rel + "'", "", &status);
        EXPECT_EQ(status, c.ignored ? 0 : 1) << c.rel;
    }
}

}  // namespace
