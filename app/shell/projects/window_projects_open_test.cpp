// Opening and creating projects in a window: the folder brought forward for
// a project open already, the refusal while a menu or a dialog is up, the
// start-up project before the session restore, new and open in a folder,
// the "Replace Project" question, the error boxes by code and the menus.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>

#include "app/projects/project/project_file.h"
#include "app/sessions/session/session_records.h"
#include "app/shell/projects/projects_window_fixture.h"

namespace {

using zun_app::MainWindow;
using zun_app::WindowProjects;
namespace project = zun_app::project;

class ProjectOpenTest : public zun_test::ProjectsWindowTest {
public:
    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Opening a project that is open already opens nothing and shows no box;
// the folder last active in it becomes active again.
TEST_F(ProjectOpenTest, OpeningAnOpenProjectBringsBackItsFolder) {
    folder("Dos carpetas/segunda");
    const QString file = project("Dos carpetas", "Dos carpetas", {".", "segunda"});
    MainWindow& window = make_window();
    ASSERT_TRUE(window.projects().open_project(file));
    EXPECT_EQ(panel_of(window).active_root(), at("Dos carpetas"));
    window.session_recorder().note_active_root(window.projects().open_projects().items().front().file,
                                               at("Dos carpetas/segunda"));
    panel_of(window).set_active_root(at("Dos carpetas"));

    EXPECT_TRUE(window.projects().open_project(at("Dos carpetas/./.zun/.zunproject")));
    EXPECT_EQ(window.projects().open_projects().size(), 1u);
    EXPECT_EQ(panel_of(window).active_root(), at("Dos carpetas/segunda"));
    EXPECT_TRUE(boxes.empty());
}

// A refused open (a real popup menu open, or a modal dialog up) shows the
// refusal and opens nothing; the next successful open takes the text away.
TEST_F(ProjectOpenTest, AnOpenIsRefusedWhileAMenuOrADialogIsUp) {
    const QString first = project("first", "First");
    const QString second = project("second", "Second");
    struct Case {
        const char* what;
        bool dialog;
    };
    for (const Case& c : {Case{"popup menu", false}, Case{"modal dialog", true}}) {
        SCOPED_TRACE(c.what);
        windows.clear();
        MainWindow& window = make_window(false);
        window.show();
        QMenu menu;
        menu.addAction(QStringLiteral("Элемент"));
        QDialog dialog(&window);
        dialog.setWindowModality(Qt::ApplicationModal);
        if (c.dialog) {
            dialog.show();
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == &dialog, 30000);
        } else {
            menu.popup(window.mapToGlobal(QPoint(40, 40)));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == &menu, 30000);
        }
        EXPECT_FALSE(window.projects().open_project(first));
        EXPECT_EQ(window.projects().open_projects().size(), 0u);
        EXPECT_EQ(status_of(window), WindowProjects::open_refused_message());
        EXPECT_FALSE(window.projects().project_change_running());

        menu.close();
        dialog.close();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 30000);
        EXPECT_TRUE(window.projects().open_project(second));
        EXPECT_NE(status_of(window), WindowProjects::open_refused_message());
        EXPECT_TRUE(boxes.empty());
    }
}

// In the window that keeps the session, a project opened before the restore
// becomes the start-up project with its first root active; its tabs come
// with the restore. A second window restores the project's tabs at once.
TEST_F(ProjectOpenTest, TabsComeWithTheRestoreInTheFirstWindowAndAtOnceInOthers) {
    const QString file = project("tabs", "Вкладки");
    const QString text_file = write("tabs/مرحبا.txt", "مرحبا بالعالم\r\n");
    zun_app::session::SessionState state;
    state.tabs = {zun_app::session::TabRecord{text_file, {}, false, {}, {}}};
    state.active_index = 0;
    ASSERT_TRUE(zun_app::session::save(zun_app::session::Target{project::session_file_for(file)}, state));

    MainWindow& first = make_window(true);
    ASSERT_TRUE(first.projects().open_project(file));
    EXPECT_EQ(first.session_restorer().startup_project(), file);
    EXPECT_EQ(panel_of(first).active_root(), at("tabs"));
    EXPECT_FALSE(first.session_recorder().restoring());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(first.tabs()->count(), 0);

    MainWindow& second = make_window(false);
    ASSERT_TRUE(second.projects().open_project(file));
    QTRY_COMPARE_WITH_TIMEOUT(second.tabs()->count(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!second.session_recorder().restoring(), 30000);
    EXPECT_TRUE(second.session_restorer().startup_project().isEmpty());
}

// New Project in a folder that has a project opens it untouched; in one
// without, it writes the project file naming the folder as ".". Open
// Project in a folder without one says so with the folder's path.
TEST_F(ProjectOpenTest, NewAndOpenInAFolder) {
    const QString kept = project("有项目", "已有", {".", "../其他"});
    folder("其他");
    const QString kept_bytes = read(kept);
    const QString empty = folder("空文件夹");
    MainWindow& window = make_window();

    ASSERT_TRUE(window.projects().new_project_in(at("有项目")));
    EXPECT_EQ(read(kept), kept_bytes);
    EXPECT_EQ(window.projects().open_projects().items().front().name, QStringLiteral("已有"));

    ASSERT_TRUE(window.projects().new_project_in(empty));
    EXPECT_EQ(read(empty + "/.zun/.zunproject"),
              QStringLiteral("{\n    \"folders\": [\n        {\n            \"path\": \".\"\n        }\n    ],\n"
                             "    \"name\": \"空文件夹\",\n    \"version\": 1\n}\n"));
    EXPECT_TRUE(read(empty + "/.zun/.gitignore").contains(QLatin1String(".zunsession")));
    EXPECT_EQ(window.projects().open_projects().size(), 2u);
    EXPECT_EQ(panel_of(window).active_root(), empty);
    EXPECT_FALSE(panel_of(window).free_roots().contains(empty));
    EXPECT_EQ(zun_app::RecentFiles::projects().items().first(), empty + "/.zun/.zunproject");

    const QString bare = folder("sans projet");
    EXPECT_FALSE(window.projects().open_project_in(bare));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, "inform");
    EXPECT_EQ(boxes[0].title, QStringLiteral("Open Project"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("There is no project in this folder."));
    EXPECT_EQ(boxes[0].detail, bare);
}

// Create over a file a newer version wrote asks first, Cancel keeping it;
// a valid project that appeared meanwhile is opened, never replaced.
TEST_F(ProjectOpenTest, CreateAsksBeforeReplacingANewerFileAndOpensAValidOne) {
    folder("newer");
    const QString newer = write("newer/.zun/.zunproject", R"({"version": 7, "folders": [{"path": "."}], "name": "N"})");
    MainWindow& window = make_window();

    replace_answer = false;
    EXPECT_FALSE(window.projects().create_project(newer));
    ASSERT_EQ(boxes_of("replace").size(), 1u);
    EXPECT_EQ(boxes_of("replace")[0].text, QStringLiteral("newer"));
    EXPECT_TRUE(read(newer).contains(QLatin1String("\"version\": 7")));
    EXPECT_EQ(window.projects().open_projects().size(), 0u);

    replace_answer = true;
    ASSERT_TRUE(window.projects().create_project(newer));
    EXPECT_TRUE(read(newer).contains(QLatin1String("\"version\": 1")));

    folder("meanwhile/more");
    const QString meanwhile = project("meanwhile", "Written meanwhile", {".", "more"});
    ASSERT_TRUE(window.projects().create_project(meanwhile));
    EXPECT_EQ(project::load(meanwhile).folders.size(), 2u);
    EXPECT_EQ(window.projects().open_projects().items().back().name, QStringLiteral("Written meanwhile"));
    EXPECT_EQ(boxes_of("replace").size(), 2u);
}

// Each failure shows its box with the project's path; a project whose file
// has gone also leaves the recent projects. Names are taken literally.
TEST_F(ProjectOpenTest, ErrorBoxesByCode) {
    struct Case {
        const char* folder;
        project::Error code;
        const char* content;  // null: no file; "fifo": a named pipe
        QString title;
        QString text;
    };
    const QString cannot = QStringLiteral("Cannot Open Project");
    const std::vector<Case> cases = {
        {"<b>x", project::Error::NotFound, nullptr, QStringLiteral("Project not found"),
         QStringLiteral("<b>x is no longer at its saved path.")},
        {"pipe", project::Error::Unreadable, "fifo", cannot, QStringLiteral("Zun project file could not be read.")},
        {"damaged", project::Error::Damaged, "[1, 2", cannot,
         QStringLiteral("Zun project file is damaged: it is not a valid project.")},
        {"newer", project::Error::Newer, R"({"version": 2})", cannot,
         QStringLiteral("Zun project was saved by a newer version of Zun and cannot be opened by this one.")},
    };
    MainWindow& window = make_window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        boxes.clear();
        folder(std::string(c.folder) + "/.zun");
        const QString file = at(std::string(c.folder) + "/.zun/.zunproject");
        if (c.content != nullptr && std::string(c.content) == "fifo") {
            ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (c.content != nullptr) {
            write(std::string(c.folder) + "/.zun/.zunproject", c.content);
        }
        zun_app::RecentFiles::projects().push(file);
        EXPECT_FALSE(window.projects().open_project(file));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, "warn");
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].detail, file);
        EXPECT_EQ(zun_app::RecentFiles::projects().items().contains(file), c.code != project::Error::NotFound);
        EXPECT_EQ(window.projects().open_projects().size(), 0u);
        EXPECT_FALSE(window.projects().project_change_running());
    }

    // A project file that cannot be written: its ".zun" is a plain file.
    write("blocked/.zun", "not a folder");
    boxes.clear();
    EXPECT_FALSE(window.projects().new_project_in(at("blocked")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Zun project file could not be written."));
    EXPECT_EQ(window.projects().open_projects().size(), 0u);
}

// The boxes themselves show outside names as plain text.
TEST_F(ProjectOpenTest, TheBoxesShowNamesAsPlainText) {
    const zun_app::WindowPrompts dialogs = zun_app::WindowPrompts::dialogs();
    const QString name = QStringLiteral("<b>x</b>");
    struct Case {
        const char* what;
        std::function<void(QWidget*)> show;
    };
    const std::vector<Case> cases = {
        {"warn", [&](QWidget* parent) { dialogs.warn(parent, QStringLiteral("T"), name, name); }},
        {"inform", [&](QWidget* parent) { dialogs.inform_detail(parent, QStringLiteral("T"), name, name); }},
        {"replace", [&](QWidget* parent) { dialogs.ask_replace_project(parent, name); }},
        {"defender", [&](QWidget* parent) { dialogs.ask_defender_exclusion(parent, QStringList{name}); }},
    };
    MainWindow& window = make_window(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        bool plain = true;
        QString default_button;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text().contains(name)) {
                    shown << label->text();
                    plain = plain && label->textFormat() == Qt::PlainText;
                }
            }
            if (box->defaultButton() != nullptr) default_button = box->defaultButton()->text().remove('&');
            box->reject();
        });
        c.show(&window);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(plain);
        if (std::string(c.what) == "replace" || std::string(c.what) == "defender") {
            EXPECT_EQ(default_button, QStringLiteral("Cancel"));
        }
    }
}

// New Project… and Open Project… are on in the menu and go through the
// folder chooser: New starts at the active root.
TEST_F(ProjectOpenTest, TheMenuCommandsUseTheFolderChooser) {
    MainWindow& window = make_window();
    const QString start = folder("начало");
    panel_of(window).add_root(start);
    panel_of(window).set_active_root(start);
    QAction* create = nullptr;
    QAction* open = nullptr;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("&New Project…")) create = action;
        if (action->text() == QStringLiteral("&Open Project…")) open = action;
    }
    ASSERT_NE(create, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(open->isEnabled());

    chosen_folder = folder("новый");
    create->trigger();
    EXPECT_EQ(chooser_captions.value(0), QStringLiteral("New Project"));
    EXPECT_EQ(chooser_starts.value(0), start);
    EXPECT_TRUE(project::load(chosen_folder + "/.zun/.zunproject").ok());
    EXPECT_EQ(window.projects().open_projects().size(), 1u);

    chosen_folder.clear();
    open->trigger();
    EXPECT_EQ(chooser_captions.value(1), QStringLiteral("Open Project"));
    EXPECT_TRUE(chooser_starts.value(1).isEmpty());
    EXPECT_EQ(window.projects().open_projects().size(), 1u);
}

}  // namespace
