// The service's files on disk: where tables go and with which modes, what a
// table of a released root becomes, removing a folder's table and index, and
// the free folders' tables.
#include "app/projects/services/file_table_service.h"

#include <sys/stat.h>
#include <utime.h>

#include <QDateTime>

#include "app/projects/services/file_table_test_fixture.h"
#include "app/projects/services/native_path.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/table/file_table_file.h"

namespace {

using namespace zun_test;
using zun_app::FileTableService;
using zun_app::FileTableServiceProbe;
using zun_app::native_path;

mode_t mode_of(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void set_mtime(const QString& path, const QDateTime& when) {
    const qint64 ms = when.toMSecsSinceEpoch();
    const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1'000'000}, {ms / 1000, (ms % 1000) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class StoredFileTablesTest : public FileTableFixture {
protected:
    std::shared_ptr<const editor::FileTable> scan(const std::string& rel) {
        editor::ScanProgress progress;
        std::atomic<bool> cancel{false};
        editor::ScanResult result = editor::scan_tree(at(rel), editor::default_root_rules(), nullptr, 0, progress, cancel);
        EXPECT_EQ(result.status, editor::kScanDone) << result.error;
        return std::make_shared<const editor::FileTable>(std::move(*result.table));
    }
    static uint64_t stamp() { return editor::default_root_rules().fingerprint; }
    static std::optional<editor::FileTable> stored(const Root& r) {
        return editor::load_file_table(native_path(FileTableService::table_file_for(r)),
                                       FileTableService::table_key_for(r).toStdString(), stamp(), native_path(r.folder));
    }
};

TEST_F(StoredFileTablesTest, FreeTablesAreOwnerOnly) {
    file("free/a.txt");
    const Root r = root(q("free"));
    const QString folder = FileTableService::free_tables_dir();
    if (QFileInfo::exists(folder)) ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(FileTableService::write_table(r, *scan("free"), stamp()));
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(FileTableService::table_file_for(r)), 0600u);
    EXPECT_TRUE(stored(r));
}

TEST_F(StoredFileTablesTest, AProjectTableIsWrittenWithTheIgnoreFileAndNeverThroughALink) {
    file("p/src/a.txt");
    file("victim.txt", "mine\n");
    const QString project_file = project("p");
    const Root r = root(q("p/src"), project_file);
    const QString table_file = FileTableService::table_file_for(r);
    ASSERT_TRUE(QFile::link(q("victim.txt"), table_file));
    ASSERT_TRUE(FileTableService::write_table(r, *scan("p/src"), stamp()));
    EXPECT_FALSE(QFileInfo(table_file).isSymLink());
    EXPECT_TRUE(stored(r));
    EXPECT_EQ(ScratchDir::read(at("victim.txt")), "mine\n");
    EXPECT_EQ(ScratchDir::read(at("p/.zun/.gitignore")),
              "*.zunftab*\n.zunsession\n*.zuncidx*\n*index-report.txt*\n*search-report.txt*\nrecovery/\n");
}

TEST_F(StoredFileTablesTest, NothingIsWrittenWhereTheIgnoreFileOrTheProjectFolderIsUnusable) {
    file("p/src/a.txt");
    const auto table = scan("p/src");
    const QString project_file = project("p");
    const Root r = root(q("p/src"), project_file);
    // A FIFO where the ignore file goes: refused at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(q("p/.zun/.gitignore")).constData(), 0600), 0);
    EXPECT_FALSE(FileTableService::write_table(r, *table, stamp()));
    EXPECT_FALSE(QFileInfo::exists(FileTableService::table_file_for(r)));

    // A deleted project folder is not made again.
    const Root gone = root(q("p/src"), q("deleted/.zun/.zunproject"));
    EXPECT_FALSE(FileTableService::write_table(gone, *table, stamp()));
    EXPECT_FALSE(QFileInfo::exists(q("deleted")));
}

// Dropping a root that owes its table writes it (a SaveOwed job), except into
// a project folder deleted meanwhile.
TEST_F(StoredFileTablesTest, ADroppedRootsOwedTableIsWrittenButNoDeletedFolderReturns) {
    file("p/src/a.txt");
    file("q/src/b.txt");
    const Root kept = root(q("p/src"), project("p"));
    const Root deleted = root(q("q/src"), project("q"));
    auto service = make_service();
    register_and_wait(*service, &window_a_, {kept, deleted});
    for (const Root& r : {kept, deleted}) service->snapshot(r.folder).table->set_verdict(0, editor::FileVerdict::Text);
    fs::remove_all(at("q"));
    service->release(&window_a_);
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    const auto written = stored(kept);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->verdict(0), editor::FileVerdict::Text);
    EXPECT_FALSE(QFileInfo::exists(q("q")));
}

TEST_F(StoredFileTablesTest, ForgettingAFolderRemovesItsTableAndOnlyItsIndex) {
    file("user/precious.txt", "keep\n");
    const QString project_file = project("p");
    struct Case {
        const char* name;
        std::function<void(const QString& index)> plant;
        bool index_gone;
        bool user_intact;
    };
    const Case cases[] = {
        {"an index folder",
         [](const QString& index) {
             QDir().mkpath(index);
             ScratchDir::write_to(native_path(index + "/manifest"), "m");
             ScratchDir::write_to(native_path(index + "/0.seg"), "s");
             ScratchDir::write_to(native_path(index + "/.1.seg.42.tmp"), "t");
         },
         true, true},
        {"a link to a user folder", [&](const QString& index) { ASSERT_TRUE(QFile::link(q("user"), index)); }, true,
         true},
        {"a folder holding a user's file",
         [](const QString& index) {
             QDir().mkpath(index);
             ScratchDir::write_to(native_path(index + "/manifest"), "m");
             ScratchDir::write_to(native_path(index + "/notes.txt"), "mine");
         },
         false, true},
        {"nothing", [](const QString&) {}, true, true},
    };
    for (const Case& c : cases) {
        const Root r = root(q("p/src"), project_file);
        const QString index = FileTableService::index_dir_for(r);
        const QString table = FileTableService::table_file_for(r);
        ScratchDir::write_to(native_path(table), "table");
        c.plant(index);
        {
            auto service = make_service();
            service->forget_project_folder(project_file, r.folder);
            ASSERT_TRUE(FileTableServiceProbe::settle(*service)) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(table)) << c.name;
        EXPECT_EQ(!QFileInfo(index).exists() && !QFileInfo(index).isSymLink(), c.index_gone) << c.name;
        EXPECT_EQ(ScratchDir::read(at("user/precious.txt")), "keep\n") << c.name;
        if (!c.index_gone) {
            EXPECT_TRUE(QFileInfo::exists(index + "/notes.txt")) << c.name;
            QDir(index).removeRecursively();
        }
    }

    // With the content index service's hook the index is its business; after
    // shutdown the removal runs at once.
    const Root r = root(q("p/src"), project_file);
    QStringList handed;
    auto service = make_service();
    service->set_forget_index_hook([&](const QString& path) { handed.append(path); });
    service->shutdown();
    service->forget_project_folder(project_file, r.folder);
    EXPECT_EQ(handed, QStringList{FileTableService::index_dir_for(r)});
}

TEST_F(StoredFileTablesTest, FreeTablesAreSweptSizedAndCleared) {
    const QString folder = FileTableService::free_tables_dir();
    FileTableService::clear_free_tables();
    QDir(folder).removeRecursively();
    EXPECT_EQ(FileTableService::free_tables_size(), 0);  // no folder
    FileTableService::clear_free_tables();                 // nothing to do, no failure
    ASSERT_TRUE(QDir().mkpath(folder));

    const QDateTime now = QDateTime::currentDateTime();
    struct Entry {
        const char* name;
        qint64 bytes;
        int days_old;
        bool swept;
    };
    const Entry entries[] = {
        {"old.zunftab", 10, 31, true},
        {".old.zunftab.77.tmp", 20, 31, true},
        {"yesterday.zunftab", 30, 1, false},
        {"fresh.zunftab", 40, 0, false},
        {"old-other.txt", 1000, 31, false},  // not a table
    };
    for (const Entry& e : entries) {
        const QString path = folder + '/' + e.name;
        ScratchDir::write_to(native_path(path), std::string(static_cast<size_t>(e.bytes), 'x'));
        set_mtime(path, now.addDays(-e.days_old));
    }
    ASSERT_TRUE(QDir().mkpath(folder + "/dir.zunftab"));  // a folder is not a table file
    EXPECT_EQ(FileTableService::free_tables_size(), 10 + 20 + 30 + 40);

    FileTableService::sweep_free_tables(now);
    for (const Entry& e : entries) EXPECT_EQ(QFileInfo::exists(folder + '/' + e.name), !e.swept) << e.name;
    EXPECT_EQ(FileTableService::free_tables_size(), 30 + 40);

    FileTableService::clear_free_tables();
    EXPECT_EQ(FileTableService::free_tables_size(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder + "/old-other.txt"));
    EXPECT_TRUE(QFileInfo(folder + "/dir.zunftab").isDir());
    QDir(folder + "/dir.zunftab").removeRecursively();
}

// The sweep runs after a free table is written; a table loaded at start
// counts as used.
TEST_F(StoredFileTablesTest, LoadingAFreeTableKeepsItFromTheSweep) {
    file("free/a.txt");
    const Root r = root(q("free"));
    const QString table_file = FileTableService::table_file_for(r);
    {
        auto service = make_service();
        register_and_wait(*service, &window_a_, {r});
    }
    ASSERT_TRUE(QFileInfo::exists(table_file));
    const QDateTime now = QDateTime::currentDateTime();
    set_mtime(table_file, now.addDays(-40));
    {
        auto service = make_service();
        register_and_wait(*service, &window_a_, {r});  // loads it and touches it
    }
    EXPECT_GT(QFileInfo(table_file).lastModified(), now.addDays(-1));
    FileTableService::sweep_free_tables(now);
    EXPECT_TRUE(QFileInfo::exists(table_file));

    // Cleared while in use: the file comes back at the next save.
    auto service = make_service();
    register_and_wait(*service, &window_a_, {r});
    FileTableService::clear_free_tables();
    EXPECT_FALSE(QFileInfo::exists(table_file));
    service->snapshot(r.folder).table->set_verdict(0, editor::FileVerdict::Binary);
    FileTableServiceProbe::time_out_save_timer(*service);
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    const auto back = stored(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->verdict(0), editor::FileVerdict::Binary);
}

}  // namespace
