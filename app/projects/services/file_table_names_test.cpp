#include <QStandardPaths>

#include "app/projects/services/file_table_service.h"
#include "app/projects/services/file_table_test_fixture.h"

namespace {

using zun_app::FileTableService;

TEST(FileTableNames, HashIsTheStandardFnv1a64OfTheUtf8Key) {
    struct Case {
        QString key;
        const char* hex;
    };
    const Case cases[] = {
        {QString(), "cbf29ce484222325"},
        {QStringLiteral("a"), "af63dc4c8601ec8c"},
        {QStringLiteral("foobar"), "85944171f73967e8"},
        // The UTF-8 bytes are hashed, not the UTF-16 units.
        {QString::fromUtf8("\xC3\xA9"), "0ac21707b7181e01"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileTableService::hash_hex(c.key), QLatin1String(c.hex)) << c.key;
}

TEST(FileTableNames, KeysAndPlacesOfProjectAndFreeRoots) {
    const QString project = QStringLiteral("/home/ana/Игра/.zun/.zunproject");
    struct Case {
        QString folder;
        QString project_file;
        QString key;
    };
    const Case cases[] = {
        {QStringLiteral("/home/ana/Игра"), project, QStringLiteral(".")},
        {QStringLiteral("/home/ana/Игра/src/"), project, QStringLiteral("src")},
        {QStringLiteral("/home/ana/Игра/a/../b"), project, QStringLiteral("b")},
        // A folder outside the project folder: parent steps, then its path.
        {QStringLiteral("/home/ana/доки/😀"), project, QStringLiteral("../доки/😀")},
        {QStringLiteral("/srv//data/"), QString(), QStringLiteral("/srv/data")},
        {QStringLiteral("/"), QString(), QStringLiteral("/")},
    };
    for (const Case& c : cases) {
        const FileTableService::Root root{c.folder, c.project_file, nullptr};
        EXPECT_EQ(FileTableService::table_key_for(root), c.key) << c.folder;
        const QString hash = FileTableService::hash_hex(c.key);
        if (c.project_file.isEmpty()) {
            EXPECT_EQ(FileTableService::table_file_for(root), FileTableService::free_tables_dir() + '/' + hash + ".zunftab");
            EXPECT_TRUE(FileTableService::index_dir_for(root).isEmpty());
        } else {
            EXPECT_EQ(FileTableService::table_file_for(root), "/home/ana/Игра/.zun/" + hash + ".zunftab");
            EXPECT_EQ(FileTableService::index_dir_for(root), "/home/ana/Игра/.zun/" + hash + ".zuncidx");
        }
    }
    EXPECT_EQ(FileTableService::free_tables_dir(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/file-tables");
}

TEST(FileTableNames, AMovedProjectKeepsItsNames) {
    const FileTableService::Root before{QStringLiteral("/a/p/src"), QStringLiteral("/a/p/.zun/.zunproject"), nullptr};
    const FileTableService::Root after{QStringLiteral("/b/q/src"), QStringLiteral("/b/q/.zun/.zunproject"), nullptr};
    EXPECT_EQ(QFileInfo(FileTableService::table_file_for(before)).fileName(),
              QFileInfo(FileTableService::table_file_for(after)).fileName());
}

}  // namespace
