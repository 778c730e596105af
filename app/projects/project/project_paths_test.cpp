#include "app/projects/project/project_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace zun_app;

TEST(ProjectPaths, SamePathTellsCaseAndUnicodeFormsApart) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/home/ana/notes.txt", "/home/ana/notes.txt", true},
        {"/home/ana/notes/", "/home/ana/notes", true},
        {"/home/ana//x/../notes.txt", "/home/ana/./notes.txt", true},
        {"/home/ana/Notes.txt", "/home/ana/notes.txt", false},   // two files on Linux
        {"/home/ana/caf\xc3\xa9", "/home/ana/cafe\xcc\x81", false},  // NFC and NFD name different files
        {"/данные/Отчёт.txt", "/данные/Отчёт.txt", true},
        {"/home/ana/a\\b", "/home/ana/a/b", false},  // a backslash is part of a name here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_path(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << " vs " << c.b;
    }
}

TEST(ProjectPaths, PortableFormsRoundTrip) {
    const QString project = QStringLiteral("/home/ana/game");
    struct Case {
        const char* path;
        const char* portable;
    };
    const Case cases[] = {
        {"/home/ana/game", "."},
        {"/home/ana/game/", "."},
        {"/home/ana/game/src/engine", "src/engine"},
        {"/home/ana/assets", "../assets"},
        {"/srv/共有/テクスチャ", "../../../srv/共有/テクスチャ"},
        {"C:\\Users\\ana\\game", "C:/Users/ana/game"},
        {"\\\\server\\share\\art", "//server/share/art"},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        const QString portable = to_portable_path(project, path);
        EXPECT_EQ(portable, QString::fromUtf8(c.portable)) << c.path;
        const QString back = from_portable_path(project, portable);
        if (is_windows_absolute(path)) {
            EXPECT_EQ(back, portable) << c.path;
        } else {
            EXPECT_EQ(back, QDir::cleanPath(path)) << c.path;
        }
    }
    // Stored on Windows, with backslashes; an absolute POSIX path is cleaned.
    EXPECT_EQ(from_portable_path(project, QStringLiteral("src\\engine")), QStringLiteral("/home/ana/game/src/engine"));
    EXPECT_EQ(from_portable_path(project, QStringLiteral("/opt//lib/./x")), QStringLiteral("/opt/lib/x"));
    EXPECT_EQ(from_portable_path(project, QStringLiteral("//nas/music")), QStringLiteral("//nas/music"));
    // Names keep their bytes: a decomposed name is stored decomposed.
    const QString nfd = QString::fromUtf8("/home/ana/game/cafe\xcc\x81");
    EXPECT_EQ(to_portable_path(project, nfd), QString::fromUtf8("cafe\xcc\x81"));
}

TEST(ProjectPaths, ReachOfWindowsForms) {
    const QString file = QStringLiteral("/home/ana/game/.zun/.zunproject");
    struct Case {
        const char* path;
        int reach;
    };
    const Case cases[] = {
        {"C:\\game", 1}, {"d:/art", 1},   {"//server/share", 1}, {"\\\\server\\share", 1},
        {"/home/ana", 0}, {"C:", 0},      {"1:/x", 0},           {"relative/C:/x", 0},
        {"/\\x", 1},      {"Ж:/x", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(reach_of(file, QString::fromUtf8(c.path)), c.reach) << c.path;
}

TEST(ProjectPaths, ProjectHelpers) {
    const QString file = QStringLiteral("/home/ana/Игра/.zun/.zunproject");
    EXPECT_EQ(base_dir_of(file), QStringLiteral("/home/ana/Игра"));
    EXPECT_EQ(base_dir_of(QStringLiteral("/home/ana/Игра/.zun/recovery/x.zunrec")), QStringLiteral("/home/ana/Игра/.zun"));
    EXPECT_EQ(project::folder_of(file), QStringLiteral("/home/ana/Игра"));
    EXPECT_EQ(project::session_file_for(file), QStringLiteral("/home/ana/Игра/.zun/.zunsession"));
    EXPECT_EQ(project::default_name(file), QStringLiteral("Игра"));
    EXPECT_EQ(project::default_name(QStringLiteral("/.zun/.zunproject")), QStringLiteral("/"));
    EXPECT_EQ(project::default_name(QStringLiteral("/home/ana/notes.txt")), QStringLiteral("notes.txt"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(project::ensure_own_directory(dir.filePath(QStringLiteral("a/b/.zun/.zunproject"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("a/b/.zun"))).isDir());
    // A regular file where the folder goes: it cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("c")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(project::ensure_own_directory(dir.filePath(QStringLiteral("c/.zun/.zunproject"))));
}

}  // namespace
