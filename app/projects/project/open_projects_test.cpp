#include "app/projects/project/open_projects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/projects/project/project_object.h"
#include "qt_printers.h"
#include "scratch_dir.h"

namespace {

using namespace zun_app;
using project::Error;
namespace fs = std::filesystem;

QString text(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

class OpenProjectsTest : public ::testing::Test {
protected:
    void TearDown() override { project::detail::set_write_fault(nullptr); }

    QString at(const std::string& name) const { return text(dir_.path(name)); }
    // Writes "<name>/.zun/.zunproject" listing `folders` (portable forms),
    // makes every local folder, and opens the project.
    QString open(const std::string& name, const std::vector<std::string>& folders) {
        std::string list;
        for (const std::string& folder : folders) list += (list.empty() ? "" : ", ") + ("{\"path\": \"" + folder + "\"}");
        const fs::path file = dir_.path(name) / ".zun" / ".zunproject";
        fs::create_directories(file.parent_path());
        ScratchDir::write_to(file, "{\"name\": \"" + name + "\", \"folders\": [" + list + "]}");
        const QString path = text(file);
        const project::Result loaded = project::load(path);
        EXPECT_EQ(loaded.error, Error::None) << name;
        for (const QString& folder : loaded.folders) {
            if (reach_of(path, folder) == 0 && !QFileInfo::exists(folder)) QDir().mkpath(folder);
        }
        projects_.add(path, loaded.folders, loaded.name);
        return path;
    }

    ScratchDir dir_;
    OpenProjects projects_;
};

TEST_F(OpenProjectsTest, TheDeepestUsableFolderOwnsAPath) {
    fs::create_directories(dir_.path("real target"));
    fs::create_directory_symlink(dir_.path("real target"), dir_.path("link"));
    const QString w = open("w", {"."});
    const QString sub = open("w/sub", {"."});
    const QString logs_upper = open("data/Logs", {"."});
    const QString logs_lower = open("data/logs", {"."});
    const QString twin = open("twin", {"../w"});  // holds w as well, opened later
    const QString far = open("far", {"C:/Work", "../link"});

    struct Case {
        std::string path;
        QString owner;
        QString folder;  // the holder's recorded form
    };
    const Case cases[] = {
        {"w/sub/x.txt", sub, at("w/sub")},
        {"w/sub", sub, at("w/sub")},
        {"w/subway/x.txt", w, at("w")},
        {"w/x/../sub/y", sub, at("w/sub")},
        {"w/", w, at("w")},
        {"w/日本語/😀.md", w, at("w")},
        {"data/Logs/today.log", logs_upper, at("data/Logs")},  // two folders, two owners
        {"data/logs/today.log", logs_lower, at("data/logs")},
        {"data/LOGS/today.log", QString(), QString()},
        {"data/log", QString(), QString()},
        {"link/a/b.txt", far, at("link")},         // the recorded form
        {"real target/a/b.txt", far, at("link")},  // the opened form
        {"twin/notes.txt", QString(), QString()},  // the twin's own folder is not listed
        {"elsewhere", QString(), QString()},
    };
    for (const Case& c : cases) {
        const QString path = at(c.path);
        EXPECT_EQ(projects_.owner_of(path), c.owner) << c.path;
        const OpenProjects::Holder holder = projects_.holder_of(path);
        EXPECT_EQ(holder ? holder.folder->recorded : QString(), c.folder) << c.path;
    }
    EXPECT_EQ(projects_.owner_of(QStringLiteral("C:/Work/x.txt")), QString());  // unreachable: owns nothing
    EXPECT_TRUE(projects_.owner_of(QString()).isEmpty());
    EXPECT_EQ(projects_.items().size(), 6u);
    EXPECT_EQ(projects_.find(twin)->folders.front().recorded, at("w"));
}

TEST_F(OpenProjectsTest, FolderFormsThroughALink) {
    fs::create_directories(dir_.path("disk/проект/src"));
    fs::create_directory_symlink(dir_.path("disk/проект"), dir_.path("mount"));
    const QString file = open("p", {"../mount"});
    const OpenProject::Folder& folder = projects_.find(file)->folders.front();
    EXPECT_EQ(folder.recorded, at("mount"));
    EXPECT_EQ(folder.opened, at("disk/проект"));
    EXPECT_FALSE(folder.unreachable);

    struct Case {
        std::string path;
        std::string opened;    // as_opened
        std::string recorded;  // as_recorded
    };
    const Case cases[] = {
        {"mount/src/main.cpp", "disk/проект/src/main.cpp", "mount/src/main.cpp"},
        {"disk/проект/src/main.cpp", "disk/проект/src/main.cpp", "mount/src/main.cpp"},
        {"mount", "disk/проект", "mount"},
        {"disk/проект", "disk/проект", "mount"},
        {"mount//src/./a.txt", "disk/проект/src/a.txt", "mount//src/./a.txt"},
        {"disk/проект//a.txt", "disk/проект//a.txt", "disk/проект//a.txt"},  // no clean round trip
        {"disk/other.txt", "disk/other.txt", "disk/other.txt"},                // outside every project
    };
    for (const Case& c : cases) {
        EXPECT_EQ(projects_.as_opened(at(c.path)), at(c.opened)) << c.path;
        EXPECT_EQ(projects_.as_recorded(at(c.path)), at(c.recorded)) << c.path;
        EXPECT_EQ(projects_.owner_of(at(c.path)).isEmpty(), c.path.starts_with("disk/other")) << c.path;
    }
    // A round trip for every form that stays inside the folder.
    for (const char* rest : {"", "/src", "/src/main.cpp", "/ünïcödé 🎉.txt"}) {
        const QString recorded = at("mount") + QString::fromUtf8(rest);
        EXPECT_EQ(projects_.as_recorded(projects_.as_opened(recorded)), recorded) << rest;
    }
}

TEST_F(OpenProjectsTest, FolderOfFindsEveryEntryInEitherForm) {
    fs::create_directories(dir_.path("target"));
    fs::create_directory_symlink(dir_.path("target"), dir_.path("alias"));
    const QString file = open("p", {".", "../alias", "D:\\\\Art"});
    project::detail::set_write_fault([](const QString&) { return true; });
    ASSERT_EQ(projects_.add_folder(file, at("kept in memory")), Error::NotWritten);

    struct Case {
        QString folder;
        QString recorded;
    };
    const Case cases[] = {
        {at("p"), at("p")},
        {at("p/"), at("p")},
        {at("alias"), at("alias")},
        {at("target"), at("alias")},
        {QStringLiteral("D:/Art"), QStringLiteral("D:/Art")},
        {at("kept in memory"), at("kept in memory")},
        {at("other"), QString()},
    };
    for (const Case& c : cases) {
        const OpenProject::Folder* entry = projects_.folder_of(file, c.folder);
        EXPECT_EQ(entry != nullptr ? entry->recorded : QString(), c.recorded) << c.folder.toStdString();
    }
    EXPECT_EQ(projects_.folder_of(at("nothing/.zun/.zunproject"), at("p")), nullptr);
    // Neither the unreachable folder nor the one held in memory owns a path.
    EXPECT_TRUE(projects_.owner_of(QStringLiteral("D:/Art/x")).isEmpty());
    EXPECT_TRUE(projects_.owner_of(at("kept in memory/x")).isEmpty());
    EXPECT_EQ(projects_.owner_of(at("target/x")), file);
}

TEST_F(OpenProjectsTest, AddFindAndClose) {
    const QString first = open("first", {"."});
    const QString second = open("second", {"."});
    // Added again, through another spelling: it keeps its place and its file.
    const OpenProject& again = projects_.add(at("first/.zun/./.zunproject"), {at("first"), at("more")}, QStringLiteral("Снова"));
    EXPECT_EQ(again.file, first);
    ASSERT_EQ(projects_.size(), 2u);
    EXPECT_EQ(projects_.items()[0].name, QStringLiteral("Снова"));
    EXPECT_EQ(projects_.items()[0].folders.size(), 2u);
    EXPECT_EQ(projects_.owner_of(at("more/x")), first);

    // A relative project file is made absolute against the current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(at(""));
    projects_.add(QStringLiteral("third/.zun/.zunproject"), {}, QStringLiteral("third"));
    QDir::setCurrent(previous);
    EXPECT_EQ(projects_.items().back().file, at("third/.zun/.zunproject"));

    projects_.close(at("absent/.zun/.zunproject"));
    EXPECT_EQ(projects_.size(), 3u);
    projects_.close(at("first/.zun//.zunproject"));
    ASSERT_EQ(projects_.size(), 2u);
    EXPECT_EQ(projects_.find(first), nullptr);
    EXPECT_TRUE(projects_.owner_of(at("first/x")).isEmpty());
    EXPECT_EQ(projects_.owner_of(at("second/x")), second);
}

TEST_F(OpenProjectsTest, FolderEditsWrittenAndKeptInMemory) {
    const QString file = open("game", {"."});
    const QString game = at("game");

    EXPECT_EQ(projects_.add_folder(file, at("assets")), Error::None);
    EXPECT_EQ(project::load(file).folders, (QStringList{game, at("assets")}));
    EXPECT_EQ(projects_.owner_of(at("assets/tree.png")), file);

    // The file cannot be written: the folder is held in memory only.
    project::detail::set_write_fault([](const QString&) { return true; });
    EXPECT_EQ(projects_.add_folder(file, at("music")), Error::NotWritten);
    const OpenProject* project = projects_.find(file);
    ASSERT_EQ(project->folders.size(), 3u);
    EXPECT_TRUE(project->folders.back().not_stored);
    EXPECT_TRUE(project->not_stored);
    EXPECT_TRUE(projects_.owner_of(at("music/song.ogg")).isEmpty());
    EXPECT_EQ(project::load(file).folders.size(), 2);

    // Adding the project again clears the mark.
    projects_.add(file, project::load(file).folders, QStringLiteral("game"));
    EXPECT_FALSE(projects_.find(file)->not_stored);
    EXPECT_EQ(projects_.add_folder(file, at("music")), Error::NotWritten);

    // A removal that cannot be written holds the removal in memory.
    EXPECT_EQ(projects_.remove_folder(file, at("assets/")), Error::NotWritten);
    project = projects_.find(file);
    ASSERT_EQ(project->folders.size(), 1u);  // the unstored folder went with the rebuild
    EXPECT_TRUE(project->not_stored);
    EXPECT_TRUE(projects_.owner_of(at("assets/tree.png")).isEmpty());
    EXPECT_EQ(project::load(file).folders, (QStringList{game, at("assets")}));

    // Written again: the next edit takes the file's content and clears the mark.
    project::detail::set_write_fault(nullptr);
    EXPECT_EQ(projects_.add_folder(file, at("music")), Error::None);
    project = projects_.find(file);
    EXPECT_FALSE(project->not_stored);
    ASSERT_EQ(project->folders.size(), 3u);
    EXPECT_EQ(project->folders[1].recorded, at("assets"));
    EXPECT_FALSE(project->folders[2].not_stored);
    EXPECT_EQ(projects_.remove_folder(file, at("music")), Error::None);
    EXPECT_EQ(projects_.find(file)->folders.size(), 2u);

    // A project file that went bad: nothing changes.
    ScratchDir::write_to(dir_.path("game/.zun/.zunproject"), R"({"version": 7})");
    EXPECT_EQ(projects_.add_folder(file, at("x")), Error::Newer);
    EXPECT_EQ(projects_.remove_folder(file, at("assets")), Error::Newer);
    EXPECT_EQ(projects_.find(file)->folders.size(), 2u);

    const QString absent = at("absent/.zun/.zunproject");
    EXPECT_EQ(projects_.add_folder(absent, at("x")), Error::NotFound);
    EXPECT_EQ(projects_.remove_folder(absent, at("x")), Error::NotFound);
    EXPECT_EQ(projects_.rename(absent, QStringLiteral("x")), Error::NotFound);
}

TEST_F(OpenProjectsTest, Rename) {
    const QString file = open("book", {"."});
    EXPECT_EQ(projects_.rename(file, QStringLiteral("  Книга 📖 ")), Error::None);
    EXPECT_EQ(projects_.find(file)->name, QStringLiteral("Книга 📖"));
    EXPECT_EQ(project::load(file).name, QStringLiteral("Книга 📖"));

    project::detail::set_write_fault([](const QString&) { return true; });
    EXPECT_EQ(projects_.rename(file, QStringLiteral("Другая")), Error::NotWritten);
    EXPECT_EQ(projects_.find(file)->name, QStringLiteral("Книга 📖"));
    EXPECT_FALSE(projects_.find(file)->not_stored);  // only folder edits mark the project
}

}  // namespace
