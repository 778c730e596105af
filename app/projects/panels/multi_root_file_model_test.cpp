// The folders tree's model over real folders (and scripted sources where a
// folder must hold more than a test should write, or must not answer), with
// Qt's model tester watching every change.
#include "app/projects/panels/multi_root_file_model.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "scripted_folder_source.h"
#include "text_view_test_support.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;
using zun_test::listing_of;
using zun_test::ScriptedFolderSource;
using zun_test::wait_until;
using Model = MultiRootFileModel;

// Listings come from threads; on a loaded machine they may take a while.
constexpr int kListingTimeoutMs = 30000;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

class ModelTest : public ::testing::Test {
public:
    void SetUp() override { make_model(disk_folder_source()); }
    void TearDown() override {
        scripted_->open_all();
        tester_.reset();
        model_.reset();
    }

    void make_model(std::shared_ptr<const FolderSource> source) {
        tester_.reset();
        model_ = std::make_unique<Model>(nullptr, std::move(source));
        tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void use_scripted_source() { make_model(scripted_); }

    fs::path dir(const std::string& rel) const {
        const fs::path p = scratch_.path() / rel;
        fs::create_directories(p);
        return p;
    }
    fs::path file(const std::string& rel, const std::string& bytes = "x") const {
        const fs::path p = scratch_.path() / rel;
        fs::create_directories(p.parent_path());
        ScratchDir::write_to(p, bytes);
        return p;
    }

    bool settle() { return wait_until([&] { return !model_->busy(); }, kListingTimeoutMs); }

    // The row of `path` (a top-level row by path, else a loaded entry).
    QModelIndex find(const QString& path) const {
        for (int r = 0; r < model_->rowCount(); ++r) {
            const QModelIndex row = model_->index(r, 0);
            if (row.data(Model::PathRole).toString() == path) return row;
            if (const QModelIndex below = find_below(row, path); below.isValid()) return below;
        }
        return {};
    }
    QModelIndex find_below(const QModelIndex& parent, const QString& path) const {
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex row = model_->index(r, 0, parent);
            if (row.data(Model::PathRole).toString() == path) return row;
            if (const QModelIndex below = find_below(row, path); below.isValid()) return below;
        }
        return {};
    }
    // Lists a folder row and waits for its rows.
    QModelIndex expand(const QString& path) {
        const QModelIndex row = find(path);
        EXPECT_TRUE(row.isValid()) << path.toStdString();
        if (model_->canFetchMore(row)) model_->fetchMore(row);
        EXPECT_TRUE(settle());
        return find(path);
    }
    QStringList names(const QModelIndex& parent) const {
        QStringList out;
        for (int r = 0; r < model_->rowCount(parent); ++r) out.append(model_->index(r, 0, parent).data().toString());
        return out;
    }
    QStringList top_names() const { return names({}); }

    static Model::ProjectSection section(const QString& file, const QString& name, QStringList folders,
                                         QStringList unreachable = {}) {
        Model::ProjectSection s{file, name, {}};
        for (const QString& f : folders) s.folders.append({f, false});
        for (const QString& f : unreachable) s.folders.append({f, true});
        return s;
    }

    ScratchDir scratch_;
    std::shared_ptr<ScriptedFolderSource> scripted_ = std::make_shared<ScriptedFolderSource>();
    std::unique_ptr<Model> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

// ---------------------------------------------------------------------------
// Listing a folder against `find`: the same names, the same kinds (following
// links), in the folders-first, case-insensitive order.

TEST_F(ModelTest, ListingHasTheNamesAndKindsFindSeesInTheTreeOrder) {
    const fs::path root = dir("tree");
    for (const char* d : {"Zed", "A", ".git", ".zun", "sub", "Ünïcode", "日本語", "емодзі😀", "עברית"}) dir("tree/" + std::string(d));
    for (const char* f : {"b.txt", "a.md", "file10", "file2", ".hidden", "B.TXT", "中文.txt", "😀.md", "שלום.txt",
                          "crlf\r\nname"})
        file("tree/" + std::string(f));
    fs::create_directory_symlink(root / "A", root / "link to A");
    fs::create_symlink(root / "nowhere", root / "broken link");
    fs::create_symlink(root / "b.txt", root / "link to b");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

    model_->add_root(qpath(root));
    const QModelIndex row = expand(qpath(root));

    QProcess find;
    find.start(QStringLiteral("find"), {qpath(root), QStringLiteral("-mindepth"), QStringLiteral("1"),
                                        QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-printf"),
                                        QStringLiteral("%Y %f\\0")});
    ASSERT_TRUE(find.waitForFinished(30000));
    QStringList folders, files;
    for (const QByteArray& line : find.readAllStandardOutput().split('\0')) {
        if (line.isEmpty()) continue;
        (line.startsWith("d ") ? folders : files).append(QString::fromUtf8(line.mid(2)));
    }
    const auto by_name = [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);

    const int count = model_->rowCount(row);
    ASSERT_EQ(count, folders.size() + files.size());
    QStringList listed_folders, listed_files;
    for (int r = 0; r < count; ++r) {
        const QModelIndex entry = model_->index(r, 0, row);
        const bool is_dir = entry.data(Model::IsDirRole).toBool();
        (is_dir ? listed_folders : listed_files).append(entry.data().toString());
        if (r > 0) EXPECT_FALSE(is_dir && !model_->index(r - 1, 0, row).data(Model::IsDirRole).toBool()) << "a folder after a file";
        EXPECT_EQ(model_->hasChildren(entry), is_dir);
        EXPECT_EQ(entry.data(Model::DepthRole).toInt(), 1);
        EXPECT_EQ(entry.data(Model::PathRole).toString(), qpath(root) + '/' + entry.data().toString());
    }
    // Names equal ignoring case have no fixed order: compare sets per
    // case-folded run, and the runs in order.
    const auto folded = [](QStringList l) {
        for (QString& s : l) s = s.toCaseFolded();
        return l;
    };
    EXPECT_EQ(folded(listed_folders), folded(folders));
    EXPECT_EQ(folded(listed_files), folded(files));
    listed_files.sort();
    files.sort();
    EXPECT_EQ(listed_files, files);
    EXPECT_TRUE(listed_folders.contains(QStringLiteral("link to A")));
    EXPECT_TRUE(listed_files.contains(QStringLiteral("broken link")));
}

// Names that are not UTF-8 cannot be shown or opened: they are left out, and
// the folder is named once in the log, not on every refresh.
TEST_F(ModelTest, NamesThatAreNotUtf8AreSkippedWithOneLogLinePerFolder) {
    const fs::path root = dir("bad");
    file("bad/good.txt");
    file("bad/bad\xff\xfe.txt");
    file("bad/half\xc3.txt");
    zun_test::QtMessageCapture log;
    model_->add_root(qpath(root));
    const QModelIndex row = expand(qpath(root));
    EXPECT_EQ(names(row), QStringList{QStringLiteral("good.txt")});
    model_->refresh_directory(qpath(root));
    ASSERT_TRUE(settle());
    const QStringList lines = log.warnings().filter(QStringLiteral("not valid UTF-8"));
    ASSERT_EQ(lines.size(), 1) << log.all().join('\n').toStdString();
    EXPECT_TRUE(lines.front().contains(qpath(root))) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral(" 2 "))) << lines.front().toStdString();
}

// ---------------------------------------------------------------------------
// The model's edge cases, one row each, every one on a fresh model.

struct EdgeCase {
    const char* name;
    std::function<void(ModelTest&)> run;
};

void PrintTo(const EdgeCase& edge, std::ostream* out) { *out << edge.name; }

class ModelEdgeCase : public ModelTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ModelEdgeCase, Holds) { GetParam().run(*this); }

const EdgeCase kEdgeCases[] = {
    {"FoldersFirstThenFilesEachIgnoringCase",
     [](ModelTest& t) {
         t.file("r/b.txt");
         t.file("r/a.md");
         t.dir("r/Zed");
         t.dir("r/A");
         t.model_->add_root(qpath(t.scratch_.path() / "r"));
         EXPECT_EQ(t.names(t.expand(qpath(t.scratch_.path() / "r"))),
                   (QStringList{"A", "Zed", "a.md", "b.txt"}));
     }},
    {"NotNaturalNorLocaleOrderAndHiddenNamesListed",
     [](ModelTest& t) {
         for (const char* f : {"file2", "file10", ".env"}) t.file(std::string("r/") + f);
         for (const char* d : {".zun", ".git"}) t.dir(std::string("r/") + d);
         t.model_->add_root(qpath(t.scratch_.path() / "r"));
         EXPECT_EQ(t.names(t.expand(qpath(t.scratch_.path() / "r"))),
                   (QStringList{".git", ".zun", ".env", "file10", "file2"}));
     }},
    {"EmptyFolderStaysExpandableAndListsNothing",
     [](ModelTest& t) {
         const QString empty = qpath(t.dir("r/empty"));
         t.model_->add_root(qpath(t.scratch_.path() / "r"));
         t.expand(qpath(t.scratch_.path() / "r"));
         const QModelIndex row = t.expand(empty);
         EXPECT_TRUE(t.model_->hasChildren(row));
         EXPECT_FALSE(t.model_->canFetchMore(row));
         EXPECT_EQ(t.model_->rowCount(row), 0);
     }},
    {"LinkToFolderExpandsAndBrokenLinkIsAFile",
     [](ModelTest& t) {
         t.file("target/inside.txt");
         const fs::path r = t.dir("r");
         fs::create_directory_symlink(t.scratch_.path() / "target", r / "linked");
         fs::create_symlink(r / "gone", r / "dangling");
         t.model_->add_root(qpath(r));
         const QModelIndex row = t.expand(qpath(r));
         EXPECT_EQ(t.names(row), (QStringList{"linked", "dangling"}));
         const QModelIndex linked = t.expand(qpath(r / "linked"));
         EXPECT_EQ(t.names(linked), QStringList{"inside.txt"});
         EXPECT_EQ(t.model_->index(0, 0, linked).data(Model::PathRole).toString(), qpath(r / "linked" / "inside.txt"));
         EXPECT_FALSE(t.find(qpath(r / "dangling")).data(Model::IsDirRole).toBool());
     }},
    {"FindNodeRespectsComponentsAndOnlyListedFolders",
     [](ModelTest& t) {
         // The model tester lists every folder it meets; a folder whose
         // listing does not return stands for one never expanded.
         t.use_scripted_source();
         t.dir("work/deep/deeper");
         t.dir("workspace/x");
         t.dir("work/never/inside");
         const QString w = qpath(t.scratch_.path() / "work");
         t.scripted_->close(w + "/never");
         EXPECT_FALSE(t.model_->contains_directory(w + "/deep")) << "found below a folder not listed";
         t.model_->add_root(w);
         EXPECT_FALSE(t.model_->contains_directory(qpath(t.scratch_.path() / "workspace" / "x")))
             << "a root claims a path that only starts with its text";
         t.model_->fetchMore(t.find(w));
         // deep and never, then deeper (not through expand, which waits for
         // every listing, and one of them hangs).
         ASSERT_TRUE(wait_until([&] { return t.model_->contains_directory(w + "/deep/deeper"); }, kListingTimeoutMs));
         EXPECT_TRUE(t.model_->contains_directory(w + "//deep/"));
         EXPECT_TRUE(t.model_->contains_directory(w + "/never"));
         EXPECT_FALSE(t.model_->contains_directory(w + "/never/inside"));
         EXPECT_FALSE(t.model_->contains_directory(w + "/Deep")) << "components match exactly";
         EXPECT_FALSE(t.model_->contains_directory(QString()));
         t.model_->add_root(qpath(t.scratch_.path() / "workspace"));
         EXPECT_TRUE(wait_until([&] { return t.model_->contains_directory(qpath(t.scratch_.path() / "workspace" / "x")); },
                                kListingTimeoutMs));
         t.scripted_->open_all();
         ASSERT_TRUE(t.settle());
         EXPECT_TRUE(t.model_->contains_directory(w + "/never/inside"));
     }},
    {"RefreshAfterRenameRemovesOneRowAndInsertsOneAtItsPlace",
     [](ModelTest& t) {
         for (const char* f : {"a.txt", "c.txt", "e.txt"}) t.file(std::string("r/") + f);
         t.dir("r/keep/kept");
         const QString r = qpath(t.scratch_.path() / "r");
         t.model_->add_root(r);
         const QModelIndex row = t.expand(r);
         const QPersistentModelIndex keep = t.expand(r + "/keep");
         fs::rename(t.scratch_.path() / "r" / "e.txt", t.scratch_.path() / "r" / "b.txt");
         QSignalSpy removed(t.model_.get(), &QAbstractItemModel::rowsRemoved);
         QSignalSpy inserted(t.model_.get(), &QAbstractItemModel::rowsInserted);
         t.model_->refresh_directory(r);
         ASSERT_TRUE(t.settle());
         EXPECT_EQ(t.names(row), (QStringList{"keep", "a.txt", "b.txt", "c.txt"}));
         ASSERT_EQ(removed.size(), 1);
         EXPECT_EQ(removed[0][1].toInt(), 3);
         EXPECT_EQ(removed[0][2].toInt(), 3);
         ASSERT_EQ(inserted.size(), 1);
         EXPECT_EQ(inserted[0][1].toInt(), 2);
         EXPECT_EQ(inserted[0][2].toInt(), 2);
         ASSERT_TRUE(keep.isValid()) << "the unchanged folder lost its row";
         EXPECT_EQ(t.names(keep), QStringList{"kept"}) << "the unchanged folder lost its listed rows";
     }},
    {"FileReplacedByFolderOfTheSameNameKeepsItsRow",
     [](ModelTest& t) {
         const fs::path name = t.file("r/thing");
         const QString r = qpath(t.scratch_.path() / "r");
         t.model_->add_root(r);
         const QPersistentModelIndex thing = t.model_->index(0, 0, t.expand(r));
         fs::remove(name);
         fs::create_directory(name);
         QSignalSpy removed(t.model_.get(), &QAbstractItemModel::rowsRemoved);
         QSignalSpy inserted(t.model_.get(), &QAbstractItemModel::rowsInserted);
         t.model_->refresh_directory(r);
         ASSERT_TRUE(t.settle());
         EXPECT_TRUE(thing.isValid());
         EXPECT_FALSE(thing.data(Model::IsDirRole).toBool());
         EXPECT_EQ(removed.size() + inserted.size(), 0);
     }},
    {"RefreshOfAFolderThatCannotBeReadRemovesItsRows",
     [](ModelTest& t) {
         t.file("r/sub/a.txt");
         const QString r = qpath(t.scratch_.path() / "r");
         t.model_->add_root(r);
         t.expand(r);
         const QModelIndex sub = t.expand(r + "/sub");
         ASSERT_EQ(t.model_->rowCount(sub), 1);
         fs::remove_all(t.scratch_.path() / "r" / "sub");
         t.model_->refresh_directory(r + "/sub");
         ASSERT_TRUE(t.settle());
         EXPECT_EQ(t.model_->rowCount(t.find(r + "/sub")), 0);
     }},
    {"SameFolderTwiceOrThroughALinkIsOneFreeFolder",
     [](ModelTest& t) {
         const fs::path real = t.dir("real");
         fs::create_directory_symlink(real, t.scratch_.path() / "alias");
         t.model_->add_root(qpath(real));
         t.model_->add_root(qpath(real) + "/");
         t.model_->add_root(qpath(t.scratch_.path() / "alias"));
         EXPECT_EQ(t.model_->free_roots(), QStringList{qpath(real)});
         EXPECT_EQ(t.model_->roots(), QStringList{qpath(real)});
     }},
    {"FoldersDifferingInCaseStayApart",
     [](ModelTest& t) {
         const QString upper = qpath(t.dir("data/Logs"));
         const QString lower = qpath(t.dir("data/logs"));
         t.model_->add_root(upper);
         t.model_->add_root(lower);
         EXPECT_EQ(t.model_->roots(), (QStringList{upper, lower}));
         t.model_->set_projects({t.section("/p/.zun/.zunproject", "P", {upper})});
         EXPECT_TRUE(t.model_->is_project_root(upper));
         EXPECT_FALSE(t.model_->is_project_root(lower));
         EXPECT_TRUE(t.model_->can_join_project(lower));
         EXPECT_EQ(t.model_->roots(), (QStringList{upper, lower})) << "the other case stays a free folder";
     }},
    {"FreeFolderThatAProjectHoldsIsShownOnceInTheProject",
     [](ModelTest& t) {
         const QString a = qpath(t.dir("a"));
         const QString b = qpath(t.dir("b"));
         t.model_->add_root(a);
         t.model_->add_root(b);
         t.model_->set_projects({t.section("/p/.zun/.zunproject", "P", {a})});
         EXPECT_EQ(t.model_->free_roots(), (QStringList{a, b}));
         EXPECT_EQ(t.top_names(), (QStringList{"P", "a", "", "b"}));
         EXPECT_EQ(t.model_->roots(), (QStringList{a, b}));
         EXPECT_EQ(t.model_->project_roots(), QStringList{a});
         t.model_->set_projects({});
         EXPECT_EQ(t.top_names(), (QStringList{"a", "b"})) << "headers, project folders and the separator go";
         EXPECT_EQ(t.model_->separator_row(), -1);
     }},
    {"OneFolderInTwoProjectsShowsUnderTheFirst",
     [](ModelTest& t) {
         const QString a = qpath(t.dir("a"));
         t.model_->set_projects({t.section("/1/.zun/.zunproject", "P1", {a}),
                                 t.section("/2/.zun/.zunproject", "P2", {a})});
         EXPECT_EQ(t.top_names(), (QStringList{"P1", "a", "P2", ""}));
         EXPECT_EQ(t.model_->project_roots("/1/.zun/.zunproject"), QStringList{a});
         EXPECT_TRUE(t.model_->project_roots("/2/.zun/.zunproject").isEmpty());
         EXPECT_FALSE(t.model_->can_join_project(a));
         EXPECT_FALSE(t.model_->has_empty_section());
         EXPECT_TRUE(t.model_->section_lists("/2/.zun/.zunproject", a + "/"));
         EXPECT_EQ(t.model_->header_row("/2/.zun/.zunproject"), 2);
         EXPECT_EQ(t.model_->project_folder_count(), 2);
     }},
    {"FolderMovingBetweenProjectsKeepsItsRowAndSubtree",
     [](ModelTest& t) {
         t.file("a/sub/f.txt");
         const QString a = qpath(t.scratch_.path() / "a");
         const QString p1 = "/1/.zun/.zunproject", p2 = "/2/.zun/.zunproject";
         t.model_->set_projects({t.section(p1, "P1", {a}), t.section(p2, "P2", {})});
         t.expand(a);
         const QPersistentModelIndex sub = t.expand(a + "/sub");
         const QPersistentModelIndex row = t.find(a);
         QSignalSpy removed(t.model_.get(), &QAbstractItemModel::rowsRemoved);
         QSignalSpy changed(t.model_.get(), &QAbstractItemModel::dataChanged);
         t.model_->set_projects({t.section(p1, "P1", {}), t.section(p2, "P2", {a})});
         EXPECT_EQ(t.top_names(), (QStringList{"P1", "P2", "a", ""}));
         EXPECT_EQ(removed.size(), 0);
         ASSERT_TRUE(row.isValid());
         EXPECT_EQ(row.data(Model::SectionRole).toString(), p2);
         EXPECT_EQ(t.names(sub), QStringList{"f.txt"});
         ASSERT_EQ(changed.size(), 1);
         EXPECT_EQ(changed[0][0].value<QModelIndex>(), QModelIndex(row));
         EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Model::SectionRole});
     }},
    {"ActiveRootFallsToTheFirstRootAndClearsWithTheLast",
     [](ModelTest& t) {
         const QString a = qpath(t.dir("a")), b = qpath(t.dir("b")), c = qpath(t.dir("c"));
         for (const QString& f : {a, b, c}) t.model_->add_root(f);
         EXPECT_EQ(t.model_->active_root(), a) << "the first root becomes active";
         t.model_->set_active_root(c + "/./");
         EXPECT_EQ(t.model_->active_root(), c) << "the row's written form";
         EXPECT_TRUE(t.find(c).data(Model::InActiveRootRole).toBool());
         EXPECT_FALSE(t.find(a).data(Model::InActiveRootRole).toBool());
         t.model_->remove_root(c);
         EXPECT_EQ(t.model_->active_root(), a);
         t.model_->remove_root(a);
         t.model_->remove_root(b);
         EXPECT_TRUE(t.model_->active_root().isEmpty());
     }},
    {"ActiveProjectFolderNamesItsSection",
     [](ModelTest& t) {
         const QString a = qpath(t.dir("a")), free = qpath(t.dir("free"));
         t.model_->add_root(free);
         t.model_->set_projects({t.section("/1/.zun/.zunproject", "P1", {a}, {"D:/Work"})});
         t.model_->set_active_root(a);
         EXPECT_EQ(t.model_->active_section(), "/1/.zun/.zunproject");
         t.model_->set_active_root("D:/Work");
         EXPECT_EQ(t.model_->active_root(), a) << "an unreachable folder never becomes active";
         t.model_->set_active_root(free);
         EXPECT_TRUE(t.model_->active_section().isEmpty());
     }},
    {"UnreachableProjectFolderIsShownButNeverListed",
     [](ModelTest& t) {
         t.model_->set_projects({t.section("/1/.zun/.zunproject", "P1", {}, {"D:/Work", "D:/Work"})});
         EXPECT_EQ(t.top_names(), (QStringList{"P1", "Work", ""}));
         const QModelIndex row = t.model_->index(1, 0);
         EXPECT_FALSE(t.model_->hasChildren(row));
         EXPECT_FALSE(t.model_->canFetchMore(row));
         EXPECT_TRUE(row.data(Model::MissingRole).toBool());
         EXPECT_TRUE(row.data(Model::ShowPathRole).toBool());
         EXPECT_TRUE(t.model_->roots().isEmpty());
         EXPECT_TRUE(t.model_->is_unavailable_folder("D:/Work"));
         t.model_->remove_root("D:/Work");
         EXPECT_EQ(t.model_->rowCount(), 3);
     }},
    {"RootsSharingANameShowTheirPaths",
     [](ModelTest& t) {
         const QString one = qpath(t.dir("one/src")), two = qpath(t.dir("two/src")), other = qpath(t.dir("other"));
         for (const QString& f : {one, two, other}) t.model_->add_root(f);
         EXPECT_TRUE(t.find(one).data(Model::ShowPathRole).toBool());
         EXPECT_TRUE(t.find(two).data(Model::ShowPathRole).toBool());
         EXPECT_FALSE(t.find(other).data(Model::ShowPathRole).toBool());
     }},
    {"MimeDataOnlyForRootRowsAndDragOnlyWhileAProjectCanTakeIt",
     [](ModelTest& t) {
         t.file("free/f.txt");
         const QString free = qpath(t.scratch_.path() / "free"), a = qpath(t.dir("a"));
         t.model_->add_root(free);
         const QModelIndex f = t.model_->index(0, 0, t.expand(free));
         EXPECT_EQ(std::unique_ptr<QMimeData>(t.model_->mimeData({f})), nullptr);
         EXPECT_EQ(std::unique_ptr<QMimeData>(t.model_->mimeData({})), nullptr);
         EXPECT_FALSE(t.find(free).flags() & Qt::ItemIsDragEnabled) << "no project to join";
         t.model_->set_projects({t.section("/1/.zun/.zunproject", "P1", {a})});
         const QModelIndex header = t.model_->index(0, 0);
         EXPECT_EQ(std::unique_ptr<QMimeData>(t.model_->mimeData({header})), nullptr);
         EXPECT_EQ(header.flags(), Qt::NoItemFlags);
         EXPECT_EQ(t.model_->index(2, 0).flags(), Qt::NoItemFlags) << "the separator";
         const QModelIndex row = t.find(free);
         EXPECT_TRUE(row.flags() & Qt::ItemIsDragEnabled);
         EXPECT_FALSE(t.find(a).flags() & Qt::ItemIsDragEnabled) << "project folders do not drag";
         const std::unique_ptr<QMimeData> mime(t.model_->mimeData({row}));
         ASSERT_NE(mime, nullptr);
         EXPECT_EQ(mime->data(Model::kFolderMime), free.toUtf8());
         EXPECT_EQ(Model::dragged_folder(mime.get()), free);
         t.model_->set_projects({t.section("/1/.zun/.zunproject", "P1", {a, free})});
         EXPECT_FALSE(t.find(free).flags() & Qt::ItemIsDragEnabled) << "every project holds it";
     }},
    {"RootFolderThatDisappearsIsShownMissing",
     [](ModelTest& t) {
         const QString gone = qpath(t.dir("gone"));
         t.model_->add_root(gone);
         EXPECT_FALSE(t.find(gone).data(Model::MissingRole).toBool());
         fs::remove(t.scratch_.path() / "gone");
         EXPECT_TRUE(wait_until([&] { return t.find(gone).data(Model::MissingRole).toBool(); }, kListingTimeoutMs));
         t.dir("gone");
         EXPECT_TRUE(wait_until([&] { return !t.find(gone).data(Model::MissingRole).toBool(); }, kListingTimeoutMs));
     }},
    {"PathToolTipShowsMarkupAsWritten",
     [](ModelTest& t) {
         const QString odd = qpath(t.dir("<b>x</b>"));
         t.model_->add_root(odd);
         const QString tip = t.find(odd).data(Qt::ToolTipRole).toString();
         EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;"))) << tip.toStdString();
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModelEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Listings that arrive late.

// A refresh asked for while a listing is still being read makes that
// listing stale: it is dropped, and the fresh one goes in.
TEST_F(ModelTest, ListingAskedForAgainWhileReadIsDropped) {
    use_scripted_source();
    const QString r = qpath(dir("r"));
    scripted_->script(r, {listing_of({"old.txt"}), listing_of({"new.txt"})});
    model_->add_root(r);
    scripted_->close(r);
    model_->fetchMore(find(r));
    ASSERT_TRUE(wait_until([&] { return scripted_->list_calls(r) == 1; }, kListingTimeoutMs));
    model_->refresh_directory(r);
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    scripted_->open(r);
    ASSERT_TRUE(settle());
    EXPECT_EQ(names(find(r)), QStringList{"new.txt"});
    EXPECT_EQ(inserted.size(), 1) << "the stale listing went in first";
}

// A folder that goes away while it is read: its listing finds no row.
TEST_F(ModelTest, ListingOfARemovedRootIsDropped) {
    use_scripted_source();
    const QString r = qpath(dir("r"));
    const QString other = qpath(dir("other"));
    scripted_->script(r, {listing_of({"sub/", "a.txt"})});
    model_->add_root(r);
    model_->add_root(other);
    scripted_->close(r);
    model_->fetchMore(find(r));
    ASSERT_TRUE(wait_until([&] { return scripted_->list_calls(r) == 1; }, kListingTimeoutMs));
    model_->remove_root(r);
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    scripted_->open(r);
    ASSERT_TRUE(settle());
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(top_names(), QStringList{"other"});
}

// The same for a refresh, whose job reads the folder's old rows once the
// listing is in: the rows that went meanwhile are still there to read.
TEST_F(ModelTest, RefreshOfAFolderThatGoesWhileItIsReadIsDropped) {
    use_scripted_source();
    const QString r = qpath(dir("r"));
    scripted_->script(r, {listing_of({"sub/", "a.txt", "b.txt"}), listing_of({"c.txt"})});
    scripted_->script(r + "/sub", {listing_of({"inner.txt"})});
    model_->add_root(r);
    ASSERT_EQ(model_->rowCount(expand(r)), 3);
    scripted_->close(r);
    model_->refresh_directory(r);
    ASSERT_TRUE(wait_until([&] { return scripted_->list_calls(r) == 2; }, kListingTimeoutMs));
    model_->remove_root(r);
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    scripted_->open(r);
    ASSERT_TRUE(settle());
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(model_->rowCount(), 0);
}

// A folder whose listing never returns (a dead mount) holds up nothing
// else: other roots list and refresh, and the model can go.
TEST_F(ModelTest, FolderThatNeverAnswersHoldsUpNoOtherFolder) {
    use_scripted_source();
    const QString dead = qpath(dir("dead")), live = qpath(dir("live"));
    file("live/a.txt");
    scripted_->close(dead);
    model_->add_root(dead);
    model_->add_root(live);
    model_->fetchMore(find(dead));
    for (int i = 0; i < 8; ++i) model_->refresh_directory(dead);
    model_->fetchMore(find(live));
    ASSERT_TRUE(wait_until([&] { return model_->rowCount(find(live)) == 1; }, kListingTimeoutMs));
    file("live/b.txt");
    model_->refresh_directory(live);
    EXPECT_TRUE(wait_until([&] { return model_->rowCount(find(live)) == 2; }, kListingTimeoutMs));
    EXPECT_EQ(scripted_->list_calls(dead), 1) << "requests piled up behind the stuck listing";
    model_.reset();  // with the listing still stuck
}

// Many changes at once against a listed folder with a listed subfolder:
// every third entry gone, new ones between the rest and a new folder. The
// rows end as a fresh listing would give them, and the subfolder keeps its
// rows. (The model tester checks the whole tree after every notice, which
// keeps the folder small.)
TEST_F(ModelTest, RefreshWithManyChangesEndsAsAFreshListing) {
    use_scripted_source();
    const QString r = qpath(dir("r"));
    FolderListing before, after;
    for (int i = 0; i < 600; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0'));
        before.entries.push_back({name, false});
        if (i % 3 != 0) after.entries.push_back({name, false});
        if (i % 7 == 0) after.entries.push_back({QStringLiteral("F%1.txt+").arg(i, 5, 10, QLatin1Char('0')), false});
    }
    before.entries.push_back({QStringLiteral("kept"), true});
    after.entries.push_back({QStringLiteral("kept"), true});
    after.entries.push_back({QStringLiteral("a new folder"), true});
    scripted_->script(r, {before, after});
    scripted_->script(r + "/kept", {listing_of({"inner.txt"})});
    scripted_->script(r + "/a new folder", {listing_of({})});
    model_->add_root(r);
    const QModelIndex row = expand(r);
    ASSERT_EQ(model_->rowCount(row), 601);
    const QPersistentModelIndex kept = expand(r + "/kept");
    model_->refresh_directory(r);
    ASSERT_TRUE(settle());

    QStringList expected;
    expected << QStringLiteral("a new folder") << QStringLiteral("kept");
    for (int i = 0; i < 600; ++i) {
        if (i % 3 != 0) expected << QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0'));
        if (i % 7 == 0) expected << QStringLiteral("F%1.txt+").arg(i, 5, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(names(find(r)), expected);
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(names(kept), QStringList{"inner.txt"});
    EXPECT_TRUE(model_->contains_directory(r + "/kept"));
}

// A folder of 100,000 entries arrives in several notices, in order, whole.
TEST_F(ModelTest, HugeFolderArrivesWholeAndInOrder) {
    use_scripted_source();
    const QString r = qpath(dir("r"));
    FolderListing listing;
    for (int i = 99999; i >= 0; --i) listing.entries.push_back({QStringLiteral("e%1").arg(i, 6, 10, QLatin1Char('0')), false});
    scripted_->script(r, {listing});
    model_->add_root(r);
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    const QModelIndex row = expand(r);
    ASSERT_EQ(model_->rowCount(row), 100000);
    EXPECT_GT(inserted.size(), 1) << "one notice held every row";
    int out_of_order = 0;
    for (int i = 0; i < 100000; ++i) {
        if (model_->index(i, 0, row).data().toString() != QStringLiteral("e%1").arg(i, 6, 10, QLatin1Char('0')))
            ++out_of_order;
    }
    EXPECT_EQ(out_of_order, 0);
}

}  // namespace
}  // namespace zun_app
