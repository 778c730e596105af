// The folders panel with real widgets (offscreen): its head, empty page and
// hint, the row menus, unsaved marks, drags sent as real drag events, the
// watcher on expanded folders, the theme and the row heights.
#include "app/projects/panels/project_tree_panel.h"

#include <unistd.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/projects/panels/folder_watcher.h"
#include "app/projects/panels/folders_delegate.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "inotify_watches.h"
#include "scratch_dir.h"
#include "scripted_folder_source.h"
#include "text_view_test_support.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;
using Model = MultiRootFileModel;
using Entry = ProjectTreePanel::RowActionEntry;
using zun_test::wait_until;

constexpr int kTimeoutMs = 30000;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

Model::ProjectSection section(const QString& file, const QString& name, const QStringList& folders,
                              const QStringList& unreachable = {}) {
    Model::ProjectSection s{file, name, {}};
    for (const QString& f : folders) s.folders.append({f, false});
    for (const QString& f : unreachable) s.folders.append({f, true});
    return s;
}

class PanelTest : public ::testing::Test {
public:
    void SetUp() override {
        ThemeManager::instance().setTheme(QStringLiteral("slate"));
        ThemeManager::instance().setMode(ThemeMode::Dark);
        panel_ = std::make_unique<ProjectTreePanel>(nullptr, scripted_);
        panel_->resize(320, 640);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        tester_ = std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override {
        scripted_->open_all();
        tester_.reset();
        panel_.reset();
        ThemeManager::instance().setTheme(QStringLiteral("slate"));
        ThemeManager::instance().setMode(ThemeMode::Dark);
    }

    QTreeView* tree() const { return panel_->findChild<QTreeView*>(QStringLiteral("foldersTree")); }
    Model* model() const { return qobject_cast<Model*>(tree()->model()); }
    template <class W>
    W* child(const char* name, QWidget* in = nullptr) const {
        return (in ? in : panel_.get())->findChild<W*>(QString::fromLatin1(name));
    }
    bool shown(QWidget* w) const { return w != nullptr && w->isVisibleTo(panel_.get()); }

    fs::path dir(const std::string& rel) const {
        const fs::path p = scratch_.path() / rel;
        fs::create_directories(p);
        return p;
    }
    fs::path file(const std::string& rel) const {
        const fs::path p = scratch_.path() / rel;
        fs::create_directories(p.parent_path());
        ScratchDir::write_to(p, "x");
        return p;
    }

    // The top-level row of `path`, or the listed row below it.
    QModelIndex row_of(const QString& path) const {
        std::function<QModelIndex(const QModelIndex&)> below = [&](const QModelIndex& parent) -> QModelIndex {
            for (int r = 0; r < model()->rowCount(parent); ++r) {
                const QModelIndex row = model()->index(r, 0, parent);
                if (row.data(Model::PathRole).toString() == path) return row;
                if (const QModelIndex inner = below(row); inner.isValid()) return inner;
            }
            return {};
        };
        return below({});
    }
    // Expands a folder row in the tree and waits for `rows` rows below it.
    QModelIndex expand(const QString& path, int rows) {
        const QModelIndex row = row_of(path);
        EXPECT_TRUE(row.isValid()) << path.toStdString();
        tree()->expand(row);
        EXPECT_TRUE(wait_until([&] { return model()->rowCount(row_of(path)) == rows; }, kTimeoutMs))
            << path.toStdString() << " has " << model()->rowCount(row_of(path)) << " rows";
        return row_of(path);
    }
    QPoint centre_of(const QModelIndex& index) const { return tree()->visualRect(index).center(); }

    // The entries of the context menu the tree shows at `index` (or at a
    // point of its viewport), as texts: "-" for a separator, "Title >" for
    // a submenu followed by its entries indented; the top-level entry named
    // `choose` is then chosen as a user would, else the menu is closed.
    QStringList context_menu(const QModelIndex& index, const QString& choose = {}) {
        return context_menu_at(centre_of(index), choose);
    }
    QStringList context_menu_at(const QPoint& at, const QString& choose = {}) {
        QStringList texts;
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || seen) return;
            seen = true;
            QAction* chosen = nullptr;
            const std::function<void(QMenu*, const QString&)> read = [&](QMenu* m, const QString& indent) {
                for (QAction* action : m->actions()) {
                    if (action->isSeparator()) {
                        texts.append(indent + "-");
                    } else if (action->menu() != nullptr) {
                        texts.append(indent + action->text() + " >");
                        read(action->menu(), indent + "  ");
                    } else {
                        texts.append(indent + action->text());
                        if (indent.isEmpty() && action->text() == choose) chosen = action;
                    }
                }
            };
            read(menu, QString());
            if (chosen != nullptr) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        poll.start();
        emit tree()->customContextMenuRequested(at);
        return texts;
    }

    ScratchDir scratch_;
    std::shared_ptr<zun_test::ScriptedFolderSource> scripted_ = std::make_shared<zun_test::ScriptedFolderSource>();
    std::unique_ptr<ProjectTreePanel> panel_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

// ---------------------------------------------------------------------------
// The head, the empty page and the hint for what is open.

struct HeadCase {
    const char* name;
    bool free_folder;
    int projects;          // shown projects, each with one folder
    bool empty_project;    // one more project with no folders
    const char* title;
    bool head_plus, dots, hint, tree, empty_page;
};
void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

class PanelHead : public PanelTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(PanelHead, ShowsWhatIsOpen) {
    const HeadCase& c = GetParam();
    if (c.free_folder) panel_->add_root(qpath(dir("free")));
    QList<Model::ProjectSection> sections;
    for (int i = 0; i < c.projects; ++i) {
        const QString folder = qpath(dir("p" + std::to_string(i)));
        sections.append(section(folder + "/.zun/.zunproject", QStringLiteral("P%1").arg(i), {folder}));
    }
    if (c.empty_project) sections.append(section("/empty/.zun/.zunproject", "Empty", {}));
    if (!sections.isEmpty()) panel_->set_projects(sections);

    QWidget* head = child<QWidget>("foldersHead");
    EXPECT_EQ(child<QLabel>("foldersTitle", head)->text(), QString::fromUtf8(c.title));
    const QList<QToolButton*> head_buttons = head->findChildren<QToolButton*>(QStringLiteral("foldersAction"));
    ASSERT_EQ(head_buttons.size(), 3);
    EXPECT_EQ(shown(head_buttons[0]), c.head_plus);
    EXPECT_EQ(shown(head_buttons[1]), c.dots);
    EXPECT_TRUE(shown(head_buttons[2])) << "collapse all";
    EXPECT_EQ(head_buttons[2]->text(), QStringLiteral("\u2212"));
    EXPECT_EQ(shown(child<QLabel>("foldersHint")), c.hint);
    EXPECT_EQ(shown(tree()), c.tree);
    EXPECT_EQ(shown(child<QWidget>("foldersEmpty")), c.empty_page);
    EXPECT_EQ(shown(child<QToolButton>("foldersSeparatorAdd")), c.projects + c.empty_project > 0);
}

const HeadCase kHeadCases[] = {
    {"NothingOpen", false, 0, false, "Folders", true, false, false, false, true},
    {"OneFreeFolder", true, 0, false, "Folders", true, false, false, true, false},
    {"OneProject", false, 1, false, "Projects", false, true, false, true, false},
    {"ProjectsAndFreeFolder", true, 2, false, "Projects", false, true, false, true, false},
    {"ProjectWithoutFolders", false, 0, true, "Projects", false, true, true, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, PanelHead, ::testing::ValuesIn(kHeadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, EveryOpenButtonAsksTheWindow) {
    QSignalSpy folder(panel_.get(), &ProjectTreePanel::openFolderRequested);
    QSignalSpy project(panel_.get(), &ProjectTreePanel::openProjectRequested);
    auto* open_folder = child<QPushButton>("foldersOpenFolder");
    auto* open_project = child<QPushButton>("foldersOpenProject");
    EXPECT_EQ(open_folder->text(), QStringLiteral("Open Folder…"));
    EXPECT_EQ(open_project->text(), QStringLiteral("Open Project…"));
    EXPECT_TRUE(open_folder->isDefault());
    EXPECT_EQ(child<QLabel>("foldersEmptyText")->text(), QStringLiteral("No folders open yet."));
    open_folder->click();
    open_project->click();
    child<QWidget>("foldersHead")->findChildren<QToolButton*>(QStringLiteral("foldersAction"))[0]->click();
    panel_->set_projects({section("/p/.zun/.zunproject", "P", {})});
    child<QToolButton>("foldersSeparatorAdd")->click();
    EXPECT_EQ(folder.size(), 3);
    EXPECT_EQ(project.size(), 1);
}

// ---------------------------------------------------------------------------
// Row menus: actions on the root folder the row lies in.

struct MenuCase {
    const char* name;
    const char* row;  // relative path of the row clicked
    QStringList menu;
};
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class PanelMenu : public PanelTest, public ::testing::WithParamInterface<MenuCase> {
public:
    // free/ (the active root) and other/ free; project "Zun Editor" with
    // its/ and an unreachable D:/Assets; project "R&D" with lab/.
    void SetUp() override {
        PanelTest::SetUp();
        file("free/deep/inner/notes.md");
        for (const char* d : {"other", "its", "lab"}) dir(d);
        panel_->add_root(qpath(scratch_.path() / "free"));
        panel_->add_root(qpath(scratch_.path() / "other"));
        panel_->set_projects({section(qpath(scratch_.path() / "zun.zunproject"), "Zun Editor",
                                      {qpath(scratch_.path() / "its")}, {"D:/Assets"}),
                              section(qpath(scratch_.path() / "rd.zunproject"), "R&D", {qpath(scratch_.path() / "lab")})});
        panel_->set_active_root(qpath(scratch_.path() / "free"));
        const QString free = qpath(scratch_.path() / "free");
        expand(free, 1);
        expand(free + "/deep", 1);
        expand(free + "/deep/inner", 1);
    }
    QModelIndex row(const char* rel) const {
        const QString r = QString::fromUtf8(rel);
        return r.startsWith("D:") ? row_of(r) : row_of(qpath(scratch_.path() / rel));
    }
};

TEST_P(PanelMenu, OffersTheRootFoldersActions) {
    const QModelIndex index = row(GetParam().row);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(context_menu(index), GetParam().menu);
}

const MenuCase kMenuCases[] = {
    {"FileDeepInsideTheActiveFreeFolder", "free/deep/inner/notes.md",
     {"Add Folder to Project >", "  Zun Editor", "  R&&D", "-", "Remove Folder"}},
    {"FreeFolderThatIsNotActive", "other",
     {"Make Active Folder", "Add Folder to Project >", "  Zun Editor", "  R&&D", "-", "Remove Folder"}},
    {"ProjectFolder", "its", {"Make Active Folder", "-", "Remove Folder from Project"}},
    {"UnreachableProjectFolder", "D:/Assets", {"Remove Folder from Project"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, PanelMenu, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, RowMenuRunsTheChosenAction) {
    const QString a = qpath(dir("a")), b = qpath(dir("b")), p = qpath(dir("p"));
    panel_->add_root(a);
    panel_->add_root(b);
    panel_->set_projects({section("/p/.zun/.zunproject", "One", {p})});
    QSignalSpy join(panel_.get(), &ProjectTreePanel::addFolderToProjectRequested);
    QSignalSpy leave(panel_.get(), &ProjectTreePanel::removeFolderFromProjectRequested);
    QSignalSpy roots(panel_.get(), &ProjectTreePanel::rootsChanged);

    EXPECT_EQ(context_menu(row_of(b), "Add Folder to Project"),
              (QStringList{"Make Active Folder", "Add Folder to Project", "-", "Remove Folder"}))
        << "one project: a plain entry";
    ASSERT_EQ(join.size(), 1);
    EXPECT_EQ(join[0], (QVariantList{"/p/.zun/.zunproject", b}));

    context_menu(row_of(b), "Make Active Folder");
    EXPECT_EQ(panel_->active_root(), b);
    context_menu(row_of(p), "Remove Folder from Project");
    ASSERT_EQ(leave.size(), 1);
    EXPECT_EQ(leave[0], (QVariantList{"/p/.zun/.zunproject", p}));
    context_menu(row_of(a), "Remove Folder");
    EXPECT_EQ(panel_->free_roots(), QStringList{b});
    EXPECT_EQ(roots.size(), 1);
    const QPoint below_rows(5, tree()->viewport()->height() - 2);
    ASSERT_FALSE(tree()->indexAt(below_rows).isValid());
    EXPECT_EQ(context_menu_at(below_rows), QStringList{}) << "empty space has no menu";
}

// The entries without the menu: what row_actions gives the window's menus.
TEST_F(PanelTest, RowActionsKnowTheProjectsThatLackTheFolder) {
    const QString f = qpath(dir("f")), x = qpath(dir("x"));
    panel_->add_root(f);
    panel_->set_projects({section("/1/.zun/.zunproject", "Holds it", {f}), section("/2/.zun/.zunproject", "R&D", {x})});
    const QList<Entry> entries = panel_->row_actions(f, {});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].kind, Entry::AddToProject);
    EXPECT_EQ(entries[0].project, "/2/.zun/.zunproject");
    EXPECT_EQ(entries[0].project_name, "R&D");
    EXPECT_EQ(entries[1].kind, Entry::RemoveFolder);
    for (const Entry& e : panel_->row_actions(x, "/2/.zun/.zunproject")) EXPECT_NE(e.kind, Entry::ExcludeFromDefender);
}

// ---------------------------------------------------------------------------
// Unsaved marks: only on shown projects, cleared with new sections.

TEST_F(PanelTest, UnsavedMarksFollowTheShownProjects) {
    const QString p1 = "/1/.zun/.zunproject", p2 = "/2/.zun/.zunproject";
    panel_->set_projects({section(p1, "One", {}), section(p2, "<b>Two</b>", {})});
    const auto mark = [&](const QString& project) -> QWidget* {
        for (QWidget* head : panel_->findChildren<QWidget*>(QStringLiteral("foldersSectionHead"))) {
            if (head->property("section").toString() == project) return child<QWidget>("foldersProjectUnsaved", head);
        }
        return nullptr;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool one, two;
    };
    const Step steps[] = {
        {"fresh sections", [] {}, false, false},
        {"one unsaved", [&] { panel_->set_project_unsaved(p1, true); }, true, false},
        {"a project not shown", [&] { panel_->set_project_unsaved("/3/.zun/.zunproject", true); }, true, false},
        {"two unsaved", [&] { panel_->set_project_unsaved(p2, true); }, true, true},
        {"one saved", [&] { panel_->set_project_unsaved(p1, false); }, false, true},
        {"new sections", [&] { panel_->set_projects({section(p1, "One", {}), section(p2, "<b>Two</b>", {})}); }, false,
         false},
    };
    for (const Step& step : steps) {
        step.act();
        ASSERT_NE(mark(p1), nullptr);
        ASSERT_NE(mark(p2), nullptr);
        EXPECT_EQ(shown(mark(p1)), step.one) << step.what;
        EXPECT_EQ(shown(mark(p2)), step.two) << step.what;
    }
    EXPECT_EQ(mark(p1)->toolTip(),
              QStringLiteral("Zun project file is not being written. The folders shown here differ from the file."));
    // A project's name is shown as written.
    for (QWidget* head : panel_->findChildren<QWidget*>(QStringLiteral("foldersSectionHead"))) {
        auto* name = child<QLabel>("foldersProjectName", head);
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        if (head->property("section").toString() == p2) EXPECT_EQ(name->text(), "<b>Two</b>");
    }
}

// ---------------------------------------------------------------------------
// Dragging a free folder onto a project, with real drag events.

class PanelDrag : public PanelTest {
public:
    // Projects "Holds" (a/ and f/) and "Lacks" (b/); f/ is also free.
    void SetUp() override {
        PanelTest::SetUp();
        f_ = qpath(dir("f"));
        panel_->add_root(f_);
        panel_->add_root(qpath(dir("g")));
        panel_->set_projects({section(holds_, "Holds", {qpath(dir("a")), f_}), section(lacks_, "Lacks", {qpath(dir("b"))})});
        panel_->set_add_to_project_check([this](const QString& project, const QString& folder) {
            ++checks_[project];
            EXPECT_EQ(folder, f_);
            return project != refused_;
        });
        mime_.setData(Model::kFolderMime, f_.toUtf8());
    }
    int band_top(const QString& project) const {
        return tree()->viewport()->mapTo(panel_.get(), tree()->visualRect(model()->index(model()->header_row(project), 0)).topLeft()).y();
    }
    int separator_top() const {
        return tree()->viewport()->mapTo(panel_.get(), tree()->visualRect(model()->index(model()->separator_row(), 0)).topLeft()).y();
    }
    bool enter(const QPoint& at) {
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel_.get(), &event);
        return event.isAccepted();
    }
    bool move(const QPoint& at) {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel_.get(), &event);
        return event.isAccepted();
    }
    bool drop(const QPoint& at) {
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel_.get(), &event);
        return event.isAccepted();
    }
    QFrame* zone() const { return child<QFrame>("foldersDropZone"); }

    const QString holds_ = "/holds/.zun/.zunproject";
    const QString lacks_ = "/lacks/.zun/.zunproject";
    QString f_;
    QString refused_;
    QHash<QString, int> checks_;
    QMimeData mime_;
};

TEST_F(PanelDrag, ZoneCoversTheLackingProjectsBandInsetFourPixels) {
    const int lacks_top = band_top(lacks_);
    const int bottom = separator_top();
    ASSERT_LT(lacks_top, bottom);
    const QPoint over_holds(100, band_top(holds_) + 5);
    const QPoint over_lacks(100, lacks_top + 3);
    ASSERT_TRUE(enter(over_holds));
    EXPECT_FALSE(shown(zone())) << "a project that holds the folder shows no zone";
    EXPECT_FALSE(move(over_holds));
    EXPECT_TRUE(move(over_lacks));
    ASSERT_TRUE(shown(zone()));
    EXPECT_EQ(zone()->geometry(), QRect(4, lacks_top, panel_->width() - 8, bottom - lacks_top));
    const ProjectTreePanel::DropTarget target = panel_->drop_target_at(bottom - 1);
    EXPECT_EQ(target.project, lacks_);
    EXPECT_TRUE(panel_->drop_target_at(bottom).project.isEmpty()) << "below the last band";
    EXPECT_EQ(panel_->drop_target_at(0).project, holds_) << "the first band reaches the panel's top";
    EXPECT_FALSE(drop(QPoint(100, bottom + 2))) << "a drop outside every band";
    EXPECT_FALSE(shown(zone()));
}

TEST_F(PanelDrag, DropOnAProjectAsksTheWindowOnceAndRequestsTheJoin) {
    QSignalSpy join(panel_.get(), &ProjectTreePanel::addFolderToProjectRequested);
    const QPoint over_holds(100, band_top(holds_) + 5);
    const QPoint over_lacks(100, band_top(lacks_) + 3);
    ASSERT_TRUE(enter(over_holds));
    for (int i = 0; i < 10; ++i) {
        move(over_lacks + QPoint(0, i % 3));
        move(over_holds);
    }
    EXPECT_TRUE(drop(over_lacks));
    EXPECT_EQ(checks_.value(lacks_), 1) << "the check ran more than once in one drag";
    EXPECT_EQ(checks_.value(holds_), 0) << "a project that holds the folder needs no check";
    ASSERT_EQ(join.size(), 1);
    EXPECT_EQ(join[0], (QVariantList{lacks_, f_}));
    EXPECT_FALSE(shown(zone()));

    // A new drag asks again; a refusing check shows no zone and takes no drop.
    refused_ = lacks_;
    ASSERT_TRUE(enter(over_lacks));
    EXPECT_FALSE(shown(zone()));
    EXPECT_FALSE(drop(over_lacks));
    EXPECT_EQ(checks_.value(lacks_), 2);
    EXPECT_EQ(join.size(), 1);
}

TEST_F(PanelDrag, OnlyThisPanelsJoinableFreeFoldersAreTaken) {
    mime_.setData(Model::kFolderMime, qpath(scratch_.path() / "b").toUtf8());
    EXPECT_FALSE(enter(QPoint(100, 50))) << "a project folder";
    mime_.setData(Model::kFolderMime, "/not/here");
    EXPECT_FALSE(enter(QPoint(100, 50)));
    QMimeData text;
    text.setText(f_);
    QDragEnterEvent event(QPoint(100, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel_.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    // The tree offers the drag from a free folder's row only.
    EXPECT_TRUE(row_of(qpath(scratch_.path() / "g")).flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(row_of(qpath(scratch_.path() / "b")).flags() & Qt::ItemIsDragEnabled);
}

// ---------------------------------------------------------------------------
// Clicks, keys and the current row.

TEST_F(PanelTest, ClicksMakeFoldersActiveAndOpenFiles) {
    const QString a = qpath(dir("a")), b = qpath(dir("b"));
    file("b/файл.txt");
    panel_->add_root(a);
    panel_->add_root(b);
    QSignalSpy active(panel_.get(), &ProjectTreePanel::activeRootChanged);
    QSignalSpy open(panel_.get(), &ProjectTreePanel::openFileRequested);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, centre_of(row_of(b)));
    EXPECT_EQ(panel_->active_root(), b);
    EXPECT_EQ(active.size(), 1);
    ASSERT_TRUE(wait_until([&] { return model()->rowCount(row_of(b)) == 1; }, kTimeoutMs)) << "a click expands";
    EXPECT_TRUE(tree()->isExpanded(row_of(b)));
    const QModelIndex f = model()->index(0, 0, row_of(b));
    ASSERT_TRUE(wait_until([&] { return tree()->visualRect(f).isValid(); }, kTimeoutMs));
    // As a window system delivers it: the first click, then the second
    // press as a double click.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, centre_of(f));
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, centre_of(f));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.last()[0].toString(), b + "/файл.txt");
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, centre_of(row_of(b)));
    EXPECT_FALSE(tree()->isExpanded(row_of(b))) << "a second click collapses";
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Home);
    EXPECT_EQ(panel_->active_root(), a) << "moving the current row with the keys";
}

TEST_F(PanelTest, CurrentRowStaysUnlessTheActiveRootMoves) {
    const QString a = qpath(dir("a")), b = qpath(dir("b")), c = qpath(dir("c"));
    file("a/inner.txt");
    panel_->add_root(a);
    panel_->add_root(b);
    const QModelIndex inner = model()->index(0, 0, expand(a, 1));
    tree()->setCurrentIndex(inner);
    panel_->add_root(c);
    EXPECT_EQ(tree()->currentIndex(), model()->index(0, 0, row_of(a))) << "another folder came: the row stays";
    QSignalSpy active(panel_.get(), &ProjectTreePanel::activeRootChanged);
    panel_->remove_root(a);  // with the current row in it
    EXPECT_EQ(panel_->active_root(), b);
    EXPECT_EQ(active.size(), 1);
    EXPECT_EQ(tree()->currentIndex(), row_of(b));
    EXPECT_TRUE(tree()->selectionModel()->selectedIndexes().isEmpty());
    panel_->set_active_root(c);
    EXPECT_EQ(tree()->currentIndex(), row_of(c));
}

// ---------------------------------------------------------------------------
// Watching expanded folders.

TEST_F(PanelTest, ExpandedFolderShowsAFileCreatedInIt) {
    const fs::path root = dir("watched");
    file("watched/old.txt");
    const fs::path target = dir("target");
    fs::create_directory_symlink(target, root / "via link");
    panel_->add_root(qpath(root));
    expand(qpath(root), 2);
    expand(qpath(root / "via link"), 0);
    auto* watcher = panel_->findChild<FolderWatcher*>();
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(wait_until([&] { return watcher->is_established(qpath(root)); }, kTimeoutMs));
    ASSERT_TRUE(wait_until([&] { return watcher->is_established(qpath(root / "via link")); }, kTimeoutMs));

    file("watched/新しい 😀.txt");
    EXPECT_TRUE(wait_until([&] { return row_of(qpath(root / "新しい 😀.txt")).isValid(); }, kTimeoutMs));
    file("target/through the link.md");
    EXPECT_TRUE(wait_until([&] { return row_of(qpath(root / "via link" / "through the link.md")).isValid(); }, kTimeoutMs))
        << "a folder reached through a link refreshes under its own path";

    tree()->collapse(row_of(qpath(root / "via link")));
    EXPECT_FALSE(watcher->is_watched(qpath(root / "via link")));
    fs::remove_all(root / "via link");
    fs::remove(root / "old.txt");
    EXPECT_TRUE(wait_until([&] { return model()->rowCount(row_of(qpath(root))) == 1; }, kTimeoutMs));
}

// Run in a user namespace of its own (see the build file), where the
// inotify watch limit can be lowered without touching the machine's: the
// second folder finds no watch left and stays unwatched, without error.
TEST(PanelWatchLimit, FolderBeyondTheWatchLimitStaysUnwatched) {
    std::ifstream uid_map("/proc/self/uid_map");
    std::string inside, outside, count;
    uid_map >> inside >> outside >> count;
    if (count == "4294967295") GTEST_SKIP() << "needs a user namespace of its own (unshare -U -r)";
    ScratchDir scratch;
    fs::create_directories(scratch.path() / "first");
    fs::create_directories(scratch.path() / "second");
    ProjectTreePanel panel(nullptr);
    panel.resize(300, 400);
    panel.show();
    auto* tree = panel.findChild<QTreeView*>(QStringLiteral("foldersTree"));
    auto* model = qobject_cast<Model*>(tree->model());
    const QString first = qpath(scratch.path() / "first"), second = qpath(scratch.path() / "second");
    panel.add_root(first);
    panel.add_root(second);
    {
        std::ofstream limit("/proc/sys/user/max_inotify_watches");
        limit << inotify_watches_held() + 1;
        ASSERT_TRUE(limit.good());
    }
    tree->expand(model->index(0, 0));
    tree->expand(model->index(1, 0));
    auto* watcher = panel.findChild<FolderWatcher*>();
    EXPECT_TRUE(wait_until([&] { return !watcher->is_watched(second); }, kTimeoutMs)) << "the refused watch is kept";
    EXPECT_EQ(watcher->directories(), QStringList{first});
    ASSERT_TRUE(watcher->is_established(first));
    ScratchDir::write_to(scratch.path() / "first" / "new.txt", "x");
    EXPECT_TRUE(wait_until([&] { return model->rowCount(model->index(0, 0)) == 1; }, kTimeoutMs));
    EXPECT_TRUE(panel.isVisible());
}

// ---------------------------------------------------------------------------
// A root whose mount never answers: its listing and its checks hang on
// listing threads, and the panel goes on painting and working.

TEST_F(PanelTest, RootThatNeverAnswersLeavesThePanelWorking) {
    const QString dead = qpath(dir("dead")), live = qpath(dir("live"));
    file("live/a.txt");
    scripted_->close(dead);
    panel_->add_root(dead);
    panel_->add_root(live);
    tree()->expand(row_of(dead));
    int paints = 0;
    struct Counter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    tree()->viewport()->installEventFilter(&counter);
    expand(live, 1);
    tree()->viewport()->update();
    EXPECT_TRUE(wait_until([&] { return paints > 0; }, kTimeoutMs));
    panel_->remove_root(dead);
    EXPECT_EQ(panel_->roots(), QStringList{live});
    tree()->viewport()->removeEventFilter(&counter);
}

// ---------------------------------------------------------------------------
// The look: the style sheet follows the theme, rows have their heights.

TEST_F(PanelTest, StyleSheetFollowsTheTheme) {
    const QString before = panel_->styleSheet();
    EXPECT_TRUE(before.contains(ThemeManager::instance().tokens().panel.name())) << before.toStdString();
    ThemeManager::instance().setMode(ThemeManager::instance().mode() == ThemeMode::Dark ? ThemeMode::Light
                                                                                         : ThemeMode::Dark);
    const QString after = panel_->styleSheet();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains(ThemeManager::instance().tokens().panel.name()));
    EXPECT_TRUE(after.contains(QStringLiteral("QFrame#foldersDropZone")));
}

TEST_F(PanelTest, ProjectNameIsTwelveAndAHalfPixels) {
    panel_->set_projects({section("/p/.zun/.zunproject", "Name", {})});
    auto* name = child<QLabel>("foldersProjectName");
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->font().pointSizeF() * name->logicalDpiY() / 72.0, 12.5, 0.01);
    EXPECT_EQ(name->font().weight(), 600);
    ThemeManager::instance().setTheme(QStringLiteral("graphite"));
    EXPECT_NEAR(name->font().pointSizeF() * name->logicalDpiY() / 72.0, 12.5, 0.01) << "lost with the new sheet";
}

struct HeightCase {
    const char* name;
    const char* theme;
    bool root;
    bool path_line;
    int floor;
};
void PrintTo(const HeightCase& c, std::ostream* out) { *out << c.name; }

class PanelRowHeight : public PanelTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(PanelRowHeight, FollowsDensityFontAndPathLine) {
    const HeightCase& c = GetParam();
    ThemeManager::instance().setTheme(QString::fromLatin1(c.theme));
    const QString one = qpath(dir("one/src"));
    file("one/src/file.txt");
    panel_->add_root(one);
    if (c.path_line) panel_->add_root(qpath(dir("two/src")));
    for (const int pixels : {9, 24}) {
        QFont font = tree()->font();
        font.setPixelSize(pixels);
        panel_->apply_content_font(font);
        const QModelIndex row = c.root ? row_of(one) : model()->index(0, 0, expand(one, 1));
        const int expected = std::max(QFontMetrics(font).height() + 8, c.floor) + (c.path_line ? 12 : 0);
        EXPECT_EQ(tree()->visualRect(row).height(), expected) << pixels << " px";
    }
}

const HeightCase kHeightCases[] = {
    {"RootNormal", "slate", true, false, 28},   {"RootDense", "graphite", true, false, 24},
    {"ChildNormal", "slate", false, false, 24}, {"ChildDense", "graphite", false, false, 22},
    {"RootWithPathLine", "slate", true, true, 28},
};
INSTANTIATE_TEST_SUITE_P(Cases, PanelRowHeight, ::testing::ValuesIn(kHeightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows going in and out above the separator move its widget with its row.
TEST_F(PanelTest, RowWidgetsFollowTheirRowsAsListingsComeAndGo) {
    const QString p = qpath(dir("p"));
    FolderListing many;
    for (int i = 0; i < 3000; ++i) many.entries.push_back({QStringLiteral("file %1.txt").arg(i), false});
    scripted_->script(p, {many, zun_test::listing_of({"only.txt"})});
    panel_->set_projects({section("/p/.zun/.zunproject", "P", {p})});
    QWidget* separator = child<QWidget>("foldersSeparator");
    ASSERT_NE(separator, nullptr);
    const auto placed = [&] {
        const QRect row = tree()->visualRect(model()->index(model()->separator_row(), 0));
        return separator->geometry() == row || (!row.intersects(tree()->viewport()->rect()) && !separator->isVisible());
    };
    tree()->expand(row_of(p));
    ASSERT_TRUE(wait_until([&] { return model()->rowCount(row_of(p)) == 3000; }, kTimeoutMs));
    EXPECT_TRUE(wait_until(placed, kTimeoutMs)) << "the widget stayed where its row was";
    tree()->scrollToTop();
    model()->refresh_directory(p);
    ASSERT_TRUE(wait_until([&] { return model()->rowCount(row_of(p)) == 1; }, kTimeoutMs));
    EXPECT_TRUE(wait_until([&] { return placed() && separator->isVisible(); }, kTimeoutMs));
}

TEST_F(PanelTest, HeaderAndSeparatorRowsAreThirtySixPixels) {
    panel_->set_projects({section("/p/.zun/.zunproject", "P", {qpath(dir("p"))})});
    EXPECT_EQ(tree()->visualRect(model()->index(0, 0)).height(), FoldersDelegate::kHeadRowHeight);
    EXPECT_EQ(tree()->visualRect(model()->index(model()->separator_row(), 0)).height(), FoldersDelegate::kHeadRowHeight);
}

}  // namespace
}  // namespace zun_app
