// The workspace keys of the window keeping the session and the projects
// opened at start-up from "project/open", the older "project/current" and
// the project files of the command line.
#include <QSettings>

#include <sys/stat.h>

#include <optional>

#include "app/shell/projects/projects_window_fixture.h"

namespace {

using zun_app::MainWindow;

class StartupProjectsTest : public zun_test::ProjectsWindowTest {
public:
    QStringList open_names(MainWindow& window) const {
        QStringList names;
        for (const zun_app::OpenProject& project : window.projects().open_projects().items()) names << project.name;
        return names;
    }
    static QStringList stored_open() { return QSettings().value(QStringLiteral("project/open")).toStringList(); }
};

// Each case is one start: what the keys held, what the command line gave,
// which projects opened in which order, which became the start-up project
// and how many boxes were shown.
TEST_F(StartupProjectsTest, RememberedAndGivenProjects) {
    const QString alpha = project("alpha", "Альфа");
    const QString beta = project("beta", "ベータ");
    const QString gamma = project("gamma", "גמא");
    const QString damaged = write("damaged/.zun/.zunproject", "{ not json");
    const QString newer = write("newer/.zun/.zunproject", R"({"version": 3, "folders": []})");
    const QString gone = at("gone/.zun/.zunproject");
    folder("pipe/.zun");
    const QString fifo = at("pipe/.zun/.zunproject");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text_file = write("alpha/read me.txt", "text\n");

    struct Case {
        const char* what;
        std::optional<QStringList> open;  // "project/open"; nullopt: absent
        QString current;                  // "project/current"
        QStringList given;
        QStringList opened;  // names in registry order
        QString startup;
        size_t boxes = 0;
    };
    const std::vector<Case> cases = {
        {"first start", std::nullopt, {}, {}, {}, {}},
        {"older single project", std::nullopt, beta, {}, {QStringLiteral("ベータ")}, beta},
        {"an empty list is a stored list", QStringList{}, beta, {}, {}, {}},
        {"remembered and given once", QStringList{alpha, beta}, {}, {beta},
         {QStringLiteral("Альфа"), QStringLiteral("ベータ")}, beta},
        {"the later given project wins", QStringList{}, {}, {gamma, alpha},
         {QStringLiteral("גמא"), QStringLiteral("Альфа")}, alpha},
        {"a file that is not a project", QStringList{}, {}, {text_file}, {}, {}},
        {"broken remembered projects", QStringList{damaged, newer, gone, fifo, gamma}, {}, {},
         {QStringLiteral("גמא")}, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.clear();
        boxes.clear();
        zun_app::SessionRecorder::release_session_claim_for_tests();
        {
            QSettings settings;
            settings.clear();
            if (c.open) settings.setValue(QStringLiteral("project/open"), *c.open);
            if (!c.current.isEmpty()) settings.setValue(QStringLiteral("project/current"), c.current);
        }
        zun_app::RecentFiles::projects().clear();
        zun_app::RecentFiles::projects().push(gone);
        MainWindow& window = make_window();
        window.projects().open_startup_projects(c.given);

        EXPECT_EQ(open_names(window), c.opened);
        EXPECT_EQ(window.session_restorer().startup_project(), c.startup);
        EXPECT_EQ(boxes.size(), c.boxes);
        QStringList files;
        for (const zun_app::OpenProject& project : window.projects().open_projects().items()) files << project.file;
        EXPECT_EQ(stored_open(), files);
        EXPECT_TRUE(QSettings().contains(QStringLiteral("project/open")));
        if (!c.startup.isEmpty()) EXPECT_EQ(panel_of(window).active_root(), QFileInfo(c.startup).dir().absolutePath().chopped(5));
        EXPECT_EQ(zun_app::RecentFiles::projects().items().contains(gone), c.boxes == 0);
    }
}

// The list the last close stores (empty) survives the store's round trip
// as a present key, so the older key is not read again.
TEST_F(StartupProjectsTest, AnEmptyListReadsBackAsPresent) {
    const QString beta = project("beta", "Beta");
    {
        QSettings settings;
        settings.setValue(QStringLiteral("project/open"), QStringList());
        settings.setValue(QStringLiteral("project/current"), beta);
        settings.sync();
    }
    QFile stored(profile.file());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_TRUE(bytes.contains("open=")) << bytes.constData();
    // A second profile with the same file is parsed afresh, as at a restart.
    zun_test::TempSettingsProfile restarted;
    QDir().mkpath(QFileInfo(restarted.file()).path());
    QFile copy(restarted.file());
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();
    ASSERT_TRUE(QSettings().contains(QStringLiteral("project/open")));
    MainWindow& window = make_window();
    window.projects().open_startup_projects({});
    EXPECT_EQ(window.projects().open_projects().size(), 0u);
    windows.clear();
}

// Only the window keeping the session writes the workspace keys; a window
// opened with New Window changes its own folders and leaves them alone.
TEST_F(StartupProjectsTest, OnlyTheSessionWindowWritesTheWorkspaceKeys) {
    const QString one = folder("один");
    const QString two = folder("dos");
    const QString file = project("proj", "Proj");
    MainWindow& owner = make_window(true);
    MainWindow& other = make_window(false);
    panel_of(owner).add_root(one);
    EXPECT_EQ(QSettings().value(QStringLiteral("workspace/folders")).toStringList(), QStringList{one});

    panel_of(other).add_root(two);
    ASSERT_TRUE(other.projects().open_project(file));
    EXPECT_EQ(QSettings().value(QStringLiteral("workspace/folders")).toStringList(), QStringList{one});
    EXPECT_FALSE(QSettings().contains(QStringLiteral("project/open")));

    // Creating a project stores the active root it ends with.
    owner.session_recorder().begin_restore_pass();
    owner.session_recorder().end_restore_pass();
    const QString created = folder("создан");
    ASSERT_TRUE(owner.projects().new_project_in(created));
    EXPECT_EQ(QSettings().value(QStringLiteral("workspace/activeRoot")).toString(), created);
    EXPECT_EQ(QSettings().value(QStringLiteral("project/open")).toStringList(),
              QStringList{created + "/.zun/.zunproject"});
    EXPECT_EQ(QSettings().value(QStringLiteral("workspace/folders")).toStringList(), QStringList{one});
}

// With no stored folders the current folder is the window's one free folder.
TEST_F(StartupProjectsTest, AFirstStartShowsTheCurrentFolder) {
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Restore);
    window->session_recorder().set_session_owner();
    window->projects().open_startup_projects({});
    EXPECT_EQ(panel_of(*window).free_roots(), QStringList{root()});
    EXPECT_EQ(window->projects().open_projects().size(), 0u);
    EXPECT_TRUE(window->session_restorer().startup_project().isEmpty());
}

}  // namespace
