#include "app/help/settings_screen/settings_view.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QUrl>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/help/settings_screen/rail_item.h"
#include "app/help/settings_screen/settings_screen_fixture.h"
#include "app/projects/defender/defender_service.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/settings_themes/themes/theme_document.h"
#include "app/updates/install/platform_switches.h"
#include "app/updates/service/update_service.h"
#include "qt_printers.h"
#include "update_release_fixture.h"
#include "url_catcher.h"

namespace {

using namespace zun_app;
using zun_test::SettingsScreenTest;
using zun_test::release_on;


// The rail's items in order (they carry "catId"; RailItem has no meta-object
// of its own to find it by).
QList<RailItem*> rail_items(SettingsView& view) {
    QList<RailItem*> items;
    for (QWidget* child : view.findChild<QWidget*>(QStringLiteral("settingsRail"))->findChildren<QWidget*>())
        if (child->property("catId").isValid()) items.append(static_cast<RailItem*>(child));
    return items;
}

// The frames in which the widget `current` names at the time was painted:
// each sync of the window (an UpdateRequest) counts once, however many paint
// events Qt hands the widget within it, with the region it painted.
class FrameCounter : public QObject {
public:
    FrameCounter(QWidget* window, std::function<QWidget*()> current) : window_(window), current_(std::move(current)) {
        qApp->installEventFilter(this);
    }
    ~FrameCounter() override { qApp->removeEventFilter(this); }
    std::vector<QRegion> frames;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched == window_) {
            ++sync_;
        } else if (event->type() == QEvent::Paint && watched == current_()) {
            if (counted_sync_ != sync_) frames.emplace_back();
            counted_sync_ = sync_;
            frames.back() += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<QWidget*()> current_;
    int sync_ = 0;
    int counted_sync_ = -1;
};

// Takes the address the desktop would open.
TEST_F(SettingsScreenTest, TheColumnFollowsTheViewportWithinItsBounds) {
    make_view();
    struct Case {
        int viewport;
        int column;
    };
    // 56 px leaves the width of the step before.
    const Case cases[] = {{376, 320}, {776, 720}, {2000, 720}, {56, 720}, {400, 344}, {57, 320}, {500, 444}};
    for (const Case& c : cases) {
        scroll()->viewport()->resize(c.viewport, 300);
        EXPECT_EQ(column()->width(), c.column) << c.viewport;
        EXPECT_EQ(column()->minimumWidth(), c.column) << c.viewport;
    }
}

TEST_F(SettingsScreenTest, TheRailFollowsTheThemeBaseAndOffersTheUpdatesOnlyWhenSupported) {
    make_view();
    const int expected = updates::updates_supported() ? 8 : 7;
    struct Case {
        const char* theme;
        int item_height;
        int row_margin;
    };
    for (const Case& c : {Case{"graphite", 29, 8}, Case{"slate", 32, 11}}) {
        ThemeManager::instance().setTheme(QLatin1String(c.theme));
        QList<RailItem*> items;
        QTRY_VERIFY_WITH_TIMEOUT((items = rail_items(*view)).size() == expected &&
                                     items.front()->height() == c.item_height,
                                 30000);
        EXPECT_EQ(items.front()->label(), QStringLiteral("Appearance"));
        EXPECT_TRUE(items.front()->selected());
        EXPECT_EQ(items.front()->property("catId").toString(), QStringLiteral("appearance"));
        for (RailItem* item : items) EXPECT_EQ(item->height(), c.item_height) << c.theme;
        QWidget* row = on_page<QWidget>(QStringLiteral("settingsRow"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->layout()->contentsMargins().top(), c.row_margin) << c.theme;
        EXPECT_EQ(row->layout()->contentsMargins().bottom(), c.row_margin) << c.theme;
    }
}

TEST_F(SettingsScreenTest, OnlyAnotherKnownCategoryRebuildsThePage) {
    make_view();
    QWidget* first = page();
    release_on(rail_items(*view).front());
    EXPECT_EQ(page(), first) << "the current category";
    for (const char* id : {"bogus", "Fonts", "", "appearance"}) {
        view->show_category(QLatin1String(id));
        EXPECT_EQ(page(), first) << id;
    }
    auto* stray = new QWidget(view.get());
    stray->setProperty("catId", QStringLiteral("nowhere"));
    stray->installEventFilter(view.get());
    release_on(stray);
    EXPECT_EQ(page(), first);
    EXPECT_EQ(view->current_category(), QStringLiteral("appearance"));

    RailItem* fonts = rail_items(*view).at(1);
    release_on(fonts);
    EXPECT_EQ(view->current_category(), QStringLiteral("fonts"));
    EXPECT_NE(page(), first);
    EXPECT_TRUE(rail_items(*view).at(1)->selected());
    EXPECT_FALSE(rail_items(*view).at(0)->selected());
    EXPECT_EQ(on_page<QLabel>()->text(), QStringLiteral("Fonts"));
}

TEST_F(SettingsScreenTest, ClicksAreRoutedByTheFirstActionProperty) {
    make_view();
    auto& service = updates::UpdateService::instance();
    zun_test::UpdateReleaseFixture feed;
    const auto checks_so_far = [&feed] {
        zun_test::UpdateReleaseFixture::wait_while(updates::State::Checking);
        return feed.server().requests(QStringLiteral("/releases.json"));
    };
    QSettings().setValue(QStringLiteral("updates/downloadPageUrl"), QStringLiteral("https://example.org/загрузка"));
    zun_test::UrlCatcher catcher({QStringLiteral("https")});
    QSignalSpy restart(view.get(), &SettingsView::restartRequested);
    QSignalSpy update(view.get(), &SettingsView::updateRequested);
    SettingsStore::instance().setValue(QStringLiteral("settings/appearance/density"), QStringLiteral("dense"));

    struct Case {
        const char* what;
        QStringList properties;
        bool enabled;
        updates::State state;
        int restarts, updates, urls, checks;
        bool reset;
    };
    const Case cases[] = {
        {"restart", {"isRestartBtn"}, true, updates::State::Idle, 1, 0, 0, 0, false},
        {"restart before a category", {"catId", "isRestartBtn"}, true, updates::State::Idle, 1, 0, 0, 0, false},
        {"reset before restart", {"isRestartBtn", "isResetButton"}, true, updates::State::Idle, 0, 0, 0, 0, true},
        {"disabled update button", {"isCheckUpdatesBtn"}, false, updates::State::Idle, 0, 0, 0, 0, false},
        {"check when idle", {"isCheckUpdatesBtn"}, true, updates::State::Idle, 0, 0, 0, 1, false},
        {"check after a failure", {"isCheckUpdatesBtn"}, true, updates::State::Failed, 0, 0, 0, 1, false},
        {"update before restart", {"isCheckUpdatesBtn", "isRestartBtn"}, true, updates::State::Idle, 0, 0, 0, 1,
         false},
    };
    for (const Case& c : cases) {
        SettingsStore::instance().setValue(QStringLiteral("settings/appearance/density"), QStringLiteral("dense"));
        ASSERT_TRUE(feed.reach(c.state)) << c.what;
        restart.clear();
        const int checks = checks_so_far();
        auto* button = new QWidget(view.get());
        for (const QString& name : c.properties)
            button->setProperty(name.toLatin1().constData(), name == QLatin1String("catId") ? QVariant("fonts") : true);
        button->setEnabled(c.enabled);
        button->installEventFilter(view.get());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        EXPECT_TRUE(view->eventFilter(button, &release)) << c.what << ": consumed";
        EXPECT_EQ(restart.count(), c.restarts) << c.what;
        if (c.checks > 0) EXPECT_EQ(service.state(), updates::State::Checking) << c.what;
        EXPECT_EQ(checks_so_far() - checks, c.checks) << c.what;
        if (c.checks > 0) EXPECT_EQ(service.backoff_until_ms(), 0) << c.what << ": a manual check";
        EXPECT_EQ(view->current_category(), QStringLiteral("appearance")) << c.what;
        EXPECT_EQ(SettingsStore::instance().value(QStringLiteral("settings/appearance/density")).toString(),
                  c.reset ? QStringLiteral("comfortable") : QStringLiteral("dense"))
            << c.what;
        delete button;
    }

    // An update on offer goes to the main window when this program can
    // install it, else to the download page.
    for (const updates::State state : {updates::State::Available, updates::State::ReadyToInstall}) {
        ASSERT_TRUE(feed.reach(state));
        update.clear();
        catcher.urls.clear();
        const int checks = checks_so_far();
        auto* button = new QWidget(view.get());
        button->setProperty("isCheckUpdatesBtn", true);
        button->installEventFilter(view.get());
        release_on(button);
        if (updates::can_install()) {
            EXPECT_EQ(update.count(), 1);
        } else {
            EXPECT_EQ(update.count(), 0);
            ASSERT_EQ(catcher.urls.size(), 1);
            EXPECT_EQ(catcher.urls.front(), QUrl(QStringLiteral("https://example.org/загрузка")));
        }
        EXPECT_EQ(checks_so_far(), checks);
        delete button;
    }
    zun_test::UpdateReleaseFixture::reset_service();

    // Anything else passes on, and a release elsewhere is not consumed.
    auto* plain = new QWidget(view.get());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(view->eventFilter(plain, &release));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    plain->setProperty("isRestartBtn", true);
    EXPECT_FALSE(view->eventFilter(plain, &press));
    EXPECT_EQ(restart.count(), 0);
}

TEST_F(SettingsScreenTest, ResetRemovesTheSectionsKeysInOrderAndRestoresTheBuiltInTheme) {
    make_view();
    ThemeManager& themes = ThemeManager::instance();
    SettingsStore& store = SettingsStore::instance();
    std::vector<ThemeDocument> plugins;
    {
        QJsonArray schemes;
        QJsonObject light{{"id", "sand"}, {"kind", "light"}, {"name", "Песок"}};
        for (const TokenColorField& field : required_color_fields()) light.insert(QLatin1String(field.key), "#eeddcc");
        schemes.append(light);
        QString error;
        auto doc = parse_theme_document(
            QJsonDocument(QJsonObject{{"id", "dune"}, {"name", "Dune"}, {"base", "graphite"}, {"schemes", schemes}})
                .toJson(),
            &error);
        ASSERT_TRUE(doc) << error.toStdString();
        plugins.push_back(*doc);
    }
    themes.setPluginThemes(plugins);

    struct Case {
        const char* category;
        bool plugin_theme;
    };
    for (const Case& c : {Case{"appearance", true}, Case{"fonts", false}, Case{"appearance", false}}) {
        view->show_category(QLatin1String(c.category));
        if (c.plugin_theme) {
            themes.setTheme(QStringLiteral("dune"));
            ASSERT_EQ(themes.themeId(), QStringLiteral("dune"));
        }
        const QStringList keys = section_keys(QLatin1String(c.category));
        ASSERT_FALSE(keys.isEmpty());
        for (const QString& key : keys) QSettings().setValue(key, QStringLiteral("ключ-%1").arg(key));
        QWidget* before = page();
        QSignalSpy changed(&store, &SettingsStore::changed);
        view->reset_current_category();
        QStringList order;
        for (const QList<QVariant>& args : changed) order.append(args.at(0).toString());
        EXPECT_EQ(order, keys) << c.category;
        for (const QString& key : keys) EXPECT_FALSE(QSettings().contains(key)) << key.toStdString();
        EXPECT_NE(page(), before) << "rebuilt";
        if (QLatin1String(c.category) == QLatin1String("appearance")) {
            EXPECT_EQ(themes.themeId(), QStringLiteral("slate"));
            EXPECT_EQ(themes.mode(), ThemeMode::Dark);
        }
    }
    EXPECT_EQ(section_keys(QStringLiteral("search")).size(), 9);
    EXPECT_EQ(section_keys(QStringLiteral("files")).size(), 10);
    EXPECT_TRUE(section_keys(QStringLiteral("Search")).isEmpty());
    themes.setPluginThemes({});
}

TEST_F(SettingsScreenTest, ResetOnSearchDropsUnsavedRulesAndKeepsTheUsersFilesAsBackups) {
    SearchRuleFiles& rules = SearchRuleFiles::instance();
    const QString excludes = rules.path(RuleFile::Excludes);
    const QString sets = rules.path(RuleFile::FileSets);
    QDir().mkpath(QFileInfo(excludes).path());
    const QByteArray user_excludes = "# мои правила\r\nbuild/\r\n*.日本\r\n" + QByteArray(100000, 'x') + "\r\n";
    const QByteArray user_sets = "{\"sets\": [{\"name\": \"Заметки 📝\", \"patterns\": [\"*.md\"]}]}\n";
    for (const auto& [path, bytes] : {std::pair{excludes, user_excludes}, std::pair{sets, user_sets}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    {
        QFile old_backup(excludes + QStringLiteral(".bak"));
        ASSERT_TRUE(old_backup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old_backup.write("an older backup");
    }
    rules.reload();
    make_view();
    view->show_category(QStringLiteral("search"));
    // The rule blocks the search page carries, with unsaved text typed in.
    auto* blocks = new SearchRulesBlocks(page());
    blocks->show();
    auto* editor = blocks->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->document()->setModified(true);
    editor->appendPlainText(QStringLiteral("unsaved/שלום/"));

    for (const QString& key : section_keys(QStringLiteral("search"))) QSettings().setValue(key, true);
    view->reset_current_category();

    for (const auto& [path, bytes] : {std::pair{excludes, user_excludes}, std::pair{sets, user_sets}}) {
        QFile backup(path + QStringLiteral(".bak"));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(backup.readAll(), bytes) << "an older copy is replaced";
        EXPECT_FALSE(QFileInfo::exists(path)) << "factory content applies";
    }
    EXPECT_EQ(rules.excludes(), factory_excludes());
    // The blocks go with the old page; hiding and deleting them commits nothing.
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(excludes)) << "the unsaved text was not committed";
    for (const QString& key : section_keys(QStringLiteral("search"))) EXPECT_FALSE(QSettings().contains(key));
    QFile::remove(excludes + QStringLiteral(".bak"));
    QFile::remove(sets + QStringLiteral(".bak"));
}

TEST_F(SettingsScreenTest, AThemeChangeWhileHiddenWaitsForTheNextShow) {
    make_view(false);
    QWidget* before = page();
    ThemeManager::instance().setScheme(QStringLiteral("light"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page(), before) << "hidden: nothing rebuilt";
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), 30000));
    QTRY_VERIFY_WITH_TIMEOUT(page() != before, 30000);
    const QString sheet = view->styleSheet();
    EXPECT_TRUE(sheet.contains(ThemeManager::instance().tokens().bg.name())) << sheet.toStdString();
}

TEST_F(SettingsScreenTest, ARebuildWhileShownPaintsTheNewPageOnce) {
    make_view();
    for (const char* category : {"appearance", "fonts"}) {
        view->show_category(QLatin1String(category));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        QWidget* before = page();
        FrameCounter painted(view.get(), [this] { return page(); });
        ThemeManager::instance().setScheme(QLatin1String(
            ThemeManager::instance().mode() == ThemeMode::Dark ? "light" : "dark"));
        ASSERT_NE(page(), before) << "shown: rebuilt at once";
        QTRY_VERIFY_WITH_TIMEOUT(!painted.frames.empty(), 30000);
        // Let every queued call and layout pass run before counting again.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        ASSERT_FALSE(painted.frames.empty());
        EXPECT_EQ(painted.frames.front().boundingRect(), page()->rect()) << category << ": whole at once";
        // Qt lays out a rich-text label's document while painting it and
        // then repaints that label alone; nothing else is painted again.
        QRegion later;
        for (size_t i = 1; i < painted.frames.size(); ++i) later += painted.frames[i];
        const auto* preview = page()->findChild<QWidget*>(QStringLiteral("settingsPreview"));
        const QRegion allowed = preview != nullptr ? QRegion(QRect(preview->mapTo(page(), QPoint(0, 0)), preview->size()))
                                                   : QRegion();
        EXPECT_TRUE((later - allowed).isEmpty()) << category << ": " << later.boundingRect().y() << " "
                                                 << later.boundingRect().height();
        EXPECT_LE(painted.frames.size(), preview != nullptr ? 2u : 1u) << category;
    }
    EXPECT_TRUE(view->updatesEnabled());

    // The list of themes changing rebuilds on a later turn.
    QWidget* second = page();
    ThemeManager::instance().setPluginThemes({});
    EXPECT_EQ(page(), second);
    QTRY_VERIFY_WITH_TIMEOUT(page() != second, 30000);
}

TEST_F(SettingsScreenTest, EscapeClosesAndOtherKeysPassOn) {
    QWidget parent;
    struct KeyLog : QObject {
        QList<int> keys;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) keys.append(static_cast<QKeyEvent*>(event)->key());
            return false;
        }
    } log;
    parent.installEventFilter(&log);
    auto* settings = new SettingsView(&parent);
    QSignalSpy closed(settings, &SettingsView::closeRequested);
    QTest::keyClick(settings, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    QTest::keyClick(settings, Qt::Key_A);
    QTest::keyClick(settings, Qt::Key_Return);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(log.keys, (QList<int>{Qt::Key_A, Qt::Key_Return}));
    EXPECT_EQ(settings->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(help::context_of(settings).slug, help::kSettingsLink.slug);
}

TEST_F(SettingsScreenTest, TheExclusionCheckReportsOnlyItsOwnRequest) {
    make_view();
    auto* status = new QLabel(page());
    status->setObjectName(QStringLiteral("defenderCheckStatus"));
    auto& service = defender::DefenderService::instance();
    QSignalSpy refreshed(&service, &defender::DefenderService::refreshed);
    view->check_defender_exclusions();
    EXPECT_EQ(status->text(), QStringLiteral("Checking…"));
    view->check_defender_exclusions();  // one at a time
    ASSERT_TRUE(refreshed.wait(30000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(status->text(), QStringLiteral("Could not read the exclusion list"));
    // A request of someone else changes nothing.
    status->setText(QStringLiteral("как было"));
    service.refresh();
    ASSERT_TRUE(refreshed.wait(30000));
    EXPECT_EQ(status->text(), QStringLiteral("как было"));
}

}  // namespace

