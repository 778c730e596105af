#include "app/projects/project/project_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>

#include "qt_printers.h"
#include "scratch_dir.h"

namespace {

using namespace zun_app;
namespace fs = std::filesystem;

constexpr PathRules kFolding{true, true};

QString text(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

TEST(WorkspacePaths, SamePathOnThisPlatformAndWithFolding) {
    struct Case {
        const char* a;
        const char* b;
        bool same;         // here: exact names
        bool same_folded;  // with case folding and NFC
    };
    const Case cases[] = {
        {"/data/logs/", "/data/logs", true, true},
        {"/data/x/../logs", "/data/logs", true, true},
        {"/data/logs/sub/../", "/data/logs", true, true},  // a detour and back
        {"/data//./logs", "/data/logs", true, true},
        {"/data/Logs", "/data/logs", false, true},  // two folders on Linux
        {"/данные/Отчёт", "/данные/отчёт", false, true},
        {"/home/caf\xc3\xa9", "/home/cafe\xcc\x81", false, true},  // NFC and NFD
        {"/home/a\\b", "/home/a/b", false, false},  // a backslash is part of a name
        {"/srv/共有/テクスチャ", "/srv/共有/テクスチャ", true, true},
        {"/מסמכים/دليل/report", "/מסמכים/دليل/report/", true, true},
        {"/photos/🎉", "/photos/🎊", false, false},
        {"/../x", "/x", true, true},     // nothing is above the root
        {"///nas//x", "/nas/x", true, true},
        {"relative/dir/..", "relative", true, true},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(same_path(a, b), c.same) << c.a << " vs " << c.b;
        EXPECT_EQ(same_path(a, b, kFolding), c.same_folded) << c.a << " vs " << c.b << " (folding)";
        EXPECT_EQ(path_key(a) == path_key(b), c.same) << c.a << " vs " << c.b;
    }
    // Cleaning keeps the bytes of each name.
    EXPECT_EQ(comparable_path(QString::fromUtf8("/home/cafe\xcc\x81/")), QString::fromUtf8("/home/cafe\xcc\x81"));
    EXPECT_EQ(comparable_path(QString::fromUtf8("/home/cafe\xcc\x81"), kFolding), QString::fromUtf8("/home/caf\xc3\xa9"));
}

TEST(WorkspacePaths, ReachAndAbsoluteForms) {
    const QString file = QStringLiteral("/home/ana/game/.zun/.zunproject");
    struct Case {
        const char* path;
        int reach;
        bool absolute;
    };
    const Case cases[] = {
        {"C:\\game", 1, true},      {"d:/art", 1, true},        {"//server/share", 1, true},
        {"\\\\server\\share", 1, true}, {"//x", 1, true},       {"/\\x", 1, true},
        {"/home/ana", 0, true},     {"\\single", 0, true},      {"C:", 0, false},
        {"C:x", 0, false},          {"1:/x", 0, false},         {"relative/C:/x", 0, false},
        {"Ж:/x", 0, false},         {"", 0, false},             {"game", 0, false},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(reach_of(file, path), c.reach) << c.path;
        EXPECT_EQ(is_absolute_on_any_platform(path), c.absolute) << c.path;
    }
}

TEST(WorkspacePaths, PortableForms) {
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
        {"/home/ana/game/cafe\xcc\x81", "cafe\xcc\x81"},  // a decomposed name is stored decomposed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_portable_path(project, QString::fromUtf8(c.path)), QString::fromUtf8(c.portable)) << c.path;
    }
    struct Stored {
        const char* stored;
        const char* folder;
    };
    const Stored stored[] = {
        {".", "/home/ana/game"},
        {"src\\engine", "/home/ana/game/src/engine"},  // written on Windows
        {"..\\shared\\art", "/home/ana/shared/art"},
        {"/opt//lib/./x", "/opt/lib/x"},
        {"//nas/music", "//nas/music"},
        {"\\\\nas\\music\\..\\x", "//nas/music/../x"},  // kept as written
        {"C:/Users/../x", "C:/Users/../x"},
        {"../../../../../../etc", "/etc"},  // climbing above the root stops there
    };
    for (const Stored& s : stored) {
        EXPECT_EQ(from_portable_path(project, QString::fromUtf8(s.stored)), QString::fromUtf8(s.folder)) << s.stored;
    }
}

// Every folder of a generated set comes back clean from its portable form,
// seen from project folders at several depths.
TEST(WorkspacePaths, PortableRoundTripGivesTheCleanFolderBack) {
    const QStringList names = {
        QStringLiteral("game"),          QStringLiteral("my game"),       QStringLiteral("共有 データ"),
        QStringLiteral("проект"),        QStringLiteral("🎮 levels"),     QStringLiteral("מסמכים"),
        QString::fromUtf8("cafe\xcc\x81"), QStringLiteral(" lead space"), QStringLiteral("a.b..c"),
    };
    QStringList folders = {QStringLiteral("/")};
    for (const QString& first : names) {
        folders << QLatin1Char('/') + first;
        for (const QString& second : names) {
            folders << QLatin1Char('/') + first + QLatin1Char('/') + second;
            folders << QLatin1Char('/') + first + QStringLiteral("/x/../") + second + QLatin1Char('/');
        }
    }
    const QStringList projects = {QStringLiteral("/"), QStringLiteral("/game"), QStringLiteral("/my game/共有 データ"),
                                  QStringLiteral("/🎮 levels/проект"), QStringLiteral("/a.b..c/מסמכים")};
    for (const QString& project : projects) {
        for (const QString& folder : folders) {
            const QString portable = to_portable_path(project, folder);
            EXPECT_FALSE(portable.startsWith(QLatin1Char('/'))) << project.toStdString() << " " << folder.toStdString();
            EXPECT_EQ(from_portable_path(project, portable), clean_path(folder))
                << project.toStdString() << " " << folder.toStdString() << " as " << portable.toStdString();
        }
    }
}

class CanonicalPath : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.path("цель 🎯/sub"));
        fs::create_directory_symlink(dir_.path("цель 🎯"), dir_.path("link"));
        fs::create_directory_symlink("цель 🎯/sub", dir_.path("relative link"));
        fs::create_directory_symlink(dir_.path("link"), dir_.path("chain"));
        fs::create_symlink(dir_.path("loop-b"), dir_.path("loop-a"));
        fs::create_symlink(dir_.path("loop-a"), dir_.path("loop-b"));
        ScratchDir::write_to(dir_.path("цель 🎯/file.txt"), "x");
        previous_ = QDir::currentPath();
        QDir::setCurrent(text(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    // What coreutils' realpath -m gives, from the scratch folder.
    static QString realpath_m(const QString& path) {
        QProcess process;
        process.start(QStringLiteral("realpath"), {QStringLiteral("-m"), QStringLiteral("--"), path});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) return QStringLiteral("<realpath failed>");
        return QString::fromUtf8(process.readAllStandardOutput()).chopped(1);
    }

    ScratchDir dir_;
    QString previous_;
};

TEST_F(CanonicalPath, AgreesWithRealpath) {
    if (QStandardPaths::findExecutable(QStringLiteral("realpath")).isEmpty()) GTEST_SKIP() << "no realpath";
    const QString root = text(dir_.path());
    const QStringList cases = {
        root + QStringLiteral("/link"),
        root + QStringLiteral("/link/sub"),
        root + QStringLiteral("/chain/sub/"),
        root + QStringLiteral("/relative link"),
        root + QStringLiteral("/link/new/deeper"),  // a tail that does not exist yet
        root + QStringLiteral("/link/../x"),        // ".." after a link leaves its target
        root + QStringLiteral("/missing/"),
        root + QStringLiteral("//./цель 🎯//sub/."),
        root + QStringLiteral("/link/file.txt"),
        root + QStringLiteral("/link/file.txt/.."),
        QStringLiteral("link/sub"),  // relative to the current folder
        QStringLiteral("./новая папка"),
        QStringLiteral("/"),
        QStringLiteral("/../.."),
    };
    for (const QString& path : cases) {
        EXPECT_EQ(canonical_path(path), realpath_m(path)) << path.toStdString();
    }
}

TEST_F(CanonicalPath, FallsBackToTheLexicalForm) {
    EXPECT_EQ(canonical_path(QString()), QString());
    // A link loop: the file system gives up, the path is only cleaned.
    const QString loop = text(dir_.path()) + QStringLiteral("/loop-a/./x/../y");
    EXPECT_EQ(canonical_path(loop), text(dir_.path()) + QStringLiteral("/loop-a/y"));
}

TEST(WorkspacePaths, ProjectHelpers) {
    const QString file = QStringLiteral("/home/ana/Игра/.zun/.zunproject");
    EXPECT_EQ(base_dir_of(file), QStringLiteral("/home/ana/Игра"));
    EXPECT_EQ(base_dir_of(QStringLiteral("/home/ana/Игра/.zun/recovery/x.zunrec")), QStringLiteral("/home/ana/Игра/.zun"));
    EXPECT_EQ(project::folder_of(file), QStringLiteral("/home/ana/Игра"));
    EXPECT_EQ(project::session_file_for(file), QStringLiteral("/home/ana/Игра/.zun/.zunsession"));
    EXPECT_EQ(project::default_name(file), QStringLiteral("Игра"));
    EXPECT_EQ(project::default_name(QStringLiteral("/.zun/.zunproject")), QStringLiteral("/"));
    EXPECT_EQ(project::default_name(QStringLiteral("/home/ana/notes.txt")), QStringLiteral("notes.txt"));
    EXPECT_EQ(project::project_file_in(QStringLiteral("/home/ana/Игра")), file);
    EXPECT_EQ(project::project_file_in(QStringLiteral("/home/ana/Игра/")), file);
    EXPECT_EQ(project::project_file_in(QStringLiteral("/")), QStringLiteral("/.zun/.zunproject"));
    EXPECT_EQ(project::project_file_in(QString()), QStringLiteral(".zun/.zunproject"));

    ScratchDir dir;
    EXPECT_TRUE(project::ensure_own_directory(text(dir.path("a/b/.zun/.zunproject"))));
    EXPECT_TRUE(QFileInfo(text(dir.path("a/b/.zun"))).isDir());
    // A regular file where the folder goes: it cannot be made.
    ScratchDir::write_to(dir.path("c"), "");
    EXPECT_FALSE(project::ensure_own_directory(text(dir.path("c/.zun/.zunproject"))));
}

}  // namespace
