// The window's side of the virus scanner's exclusions on a system without
// such a scanner: nothing is asked or shown, nothing is stored, no program
// starts, and each window reports only the requests it made.
#include <QDirIterator>
#include <QSettings>
#include <QSignalSpy>

#include "app/projects/defender/defender_service.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/projects/projects_window_fixture.h"

namespace {

using zun_app::MainWindow;
using zun_app::defender::DefenderService;
using zun_app::defender::RunningMode;

constexpr char kAutoExclude[] = "settings/search/autoDefenderExclude";

// The children of every thread of this process.
QString child_processes() {
    QString children;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile file(tasks.next() + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly)) children += QString::fromLatin1(file.readAll()).trimmed();
    }
    return children;
}

class WindowDefenderTest : public zun_test::ProjectsWindowTest {
public:
    void SetUp() override {
        ProjectsWindowTest::SetUp();
        zun_app::SettingsStore::instance().setValue(QLatin1String(kAutoExclude), true);
    }
    void TearDown() override {
        zun_app::SettingsStore::instance().reset_key(QLatin1String(kAutoExclude));
        ProjectsWindowTest::TearDown();
    }
    static QString defender_status(MainWindow& window) {
        const QString text = status_of(window);
        return text.contains(QLatin1String("Defender")) ? text : QString();
    }
};

// With automatic exclusion on, the folders a project brings in show
// nothing, before the scanner's mode is known and once it is known to be
// absent; the panel's explicit request asks nothing either.
TEST_F(WindowDefenderTest, AddedFoldersShowNothingWithoutAScanner) {
    const QString before = child_processes();
    MainWindow& window = make_window();
    ASSERT_TRUE(window.projects().new_project_in(folder("Καινούργιο")));
    EXPECT_TRUE(boxes_of("defender").empty());
    EXPECT_TRUE(defender_status(window).isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(DefenderService::instance().running_mode(), RunningMode::Absent, 30000);
    ASSERT_TRUE(window.projects().open_project_in(at("Καινούργιο")));
    window.projects().exclude_added_from_defender({at("Καινούργιο"), QStringLiteral("C:\\Work")});
    window.projects().offer_defender_exclusion({at("Καινούργιο")});
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(boxes_of("defender").empty());
    EXPECT_TRUE(defender_status(window).isEmpty());
    EXPECT_FALSE(QSettings().contains(QLatin1String(DefenderService::kExclusionsKey)));
    EXPECT_EQ(child_processes(), before);
}

// Two windows each start an exclusion; each reports only its own outcome,
// a re-read fails, and the stored list is never written.
TEST_F(WindowDefenderTest, EachWindowReportsOnlyItsOwnRequest) {
    const QString before = child_processes();
    MainWindow& a = make_window();
    MainWindow& b = make_window(false);
    DefenderService& service = DefenderService::instance();
    QSignalSpy finished(&service, &DefenderService::finished);
    a.projects().run_defender_exclusion({QStringLiteral("/srv/données")});
    b.projects().run_defender_exclusion({QStringLiteral("/srv/データ"), QStringLiteral("/srv/два")});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
    const QString tail = QStringLiteral(". Exclusions may be blocked by a policy or by Tamper Protection.");
    EXPECT_EQ(status_of(a), QStringLiteral("Could not exclude from Microsoft Defender: /srv/données") + tail);
    EXPECT_EQ(status_of(b), QStringLiteral("Could not exclude from Microsoft Defender: /srv/データ, /srv/два") + tail);

    QSignalSpy refreshed(&service, &DefenderService::refreshed);
    const int id = service.refresh();
    ASSERT_TRUE(refreshed.wait(30000));
    EXPECT_EQ(refreshed.at(0).at(0).toInt(), id);
    EXPECT_FALSE(refreshed.at(0).at(1).toBool());
    EXPECT_FALSE(QSettings().contains(QLatin1String(DefenderService::kExclusionsKey)));
    EXPECT_EQ(child_processes(), before);
}

}  // namespace
