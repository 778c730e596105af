// The find-in-files panel as built: its parts and threads, the preview's
// sizing and switch, collapse all, the sticky header and scroll tip, the
// flags taken from the settings, the theme, its keys and presses, cancel,
// outside text shown literally, and a teardown during a long search.
#include "app/search_panel/panel/find_in_files_dock.h"

#include <QApplication>
#include <QPointer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/search_panel/panel/search_strip.h"
#include "app/search_panel/panel/sticky_file_header.h"
#include "app/search_panel/preview/search_fragment.h"
#include "app/search_panel/results/search_line_loader.h"
#include "app/search_panel/results/search_result_delegate.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using zun_app::FindInFilesDock;
using zun_app::FindInFilesWorker;
using zun_app::MatchSpan;
using zun_app::SearchResultModel;
using zun_app::SettingsStore;
using zun_app::StoredFile;

constexpr int kWaitMs = 60'000;

const QString kShowFragment = QStringLiteral("settings/search/showFragment");

// The three option toggles of the query row (the preview's editor has a
// find bar of its own).
QList<QToolButton*> toggles_of(const FindInFilesDock& panel) {
    return panel.findChild<QFrame*>(QStringLiteral("searchField"))->findChildren<QToolButton*>(QStringLiteral("findToggle"));
}

// Passes the events it is given on, counting the Escape presses that reach it.
class EscapeProbe : public QObject {
public:
    int seen = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++seen;
        return false;
    }
};

class FindInFilesDockTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore::instance().setValue(kShowFragment, false);
        QSettings().remove(QStringLiteral("search/fragmentHeight"));
        panel = std::make_unique<FindInFilesDock>(plugins);
    }
    void TearDown() override {
        panel.reset();
        SettingsStore::instance().setValue(kShowFragment, false);
    }

    template <class T>
    T* part(const char* name) const {
        return panel->findChild<T*>(QLatin1String(name));
    }
    SearchResultModel* model() const { return panel->result_model(); }
    QTreeView* view() const { return panel->result_view(); }

    // One matched file of `lines` lines, one match each, into the list now.
    void add_file(const QString& path, int lines, bool flush = true) {
        QList<int> numbers, counts;
        QList<MatchSpan> spans;
        for (int i = 0; i < lines; ++i) {
            numbers << i * 2;
            counts << 1;
            spans << MatchSpan{uint32_t(i % 7), 6};
        }
        model()->append_file(panel->epoch(), StoredFile{path, QStringLiteral("папка/目录"), 1000, 0, false}, numbers,
                             counts, spans, {});
        if (flush) model()->flush();
    }
    void show_panel(int width, int height) {
        panel->resize(width, height);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Resizes the shown panel so that its splitter is `height` pixels high.
    void size_splitter(int height) {
        auto* splitter = part<QSplitter>("searchSplit");
        const int above = panel->height() - splitter->height();
        panel->resize(panel->width(), above + height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return splitter->height() == height; }, kWaitMs)) << splitter->height();
    }
    // Sends a key press to `target` as the keyboard would.
    bool press(QWidget* target, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        return QApplication::sendEvent(target, &event);
    }

    editor::PluginManager plugins;
    std::unique_ptr<FindInFilesDock> panel;
};

TEST_F(FindInFilesDockTest, BuildsEveryNamedPartAndRunsItsTwoThreads) {
    const std::vector<std::pair<const char*, const char*>> parts = {
        {"QLabel", "searchHead"},        {"QWidget", "searchHeadRow"}, {"QToolButton", "collapseAll"},
        {"QToolButton", "fragmentMode"}, {"QSplitter", "searchSplit"}, {"QLabel", "scrollTip"},
        {"QLineEdit", "searchEdit"},     {"QToolButton", "historyButton"}, {"QFrame", "searchField"},
        {"QLabel", "regexError"},        {"QFrame", "tokenRow"},       {"QMenu", "scopeMenu"},
        {"QToolButton", "scopeToken"},   {"QToolButton", "addToken"},  {"QLineEdit", "filterEdit"},
        {"QTreeView", "searchResults"},  {"QLabel", "searchMeta"},     {"QWidget", "searchStrip"},
        {"QToolButton", "stopButton"},   {"QFrame", "stopSeparator"},  {"QFrame", "chipCheck"},
        {"QFrame", "chipDone"},          {"QFrame", "chipRebuild"},    {"QWidget", "stickyHeader"},
    };
    for (const auto& [type, name] : parts) {
        QObject* found = panel->findChild<QObject*>(QLatin1String(name));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(found->inherits(type)) << name << " is a " << found->metaObject()->className();
    }
    const QList<QToolButton*> toggles = toggles_of(*panel);
    ASSERT_EQ(toggles.size(), 3);
    QStringList roles;
    for (QToolButton* toggle : toggles) {
        roles << toggle->property("role").toString();
        EXPECT_TRUE(toggle->isCheckable());
        EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(toggle->size(), QSize(26, 24));
    }
    EXPECT_EQ(roles, (QStringList{"matchCase", "wholeWord", "regex"}));
    for (const char* chip : {"chipCheck", "chipDone", "chipRebuild"}) {
        EXPECT_TRUE(part<QFrame>(chip)->isHidden()) << chip;
    }
    EXPECT_EQ(part<QFrame>("chipDone")->findChild<QLabel*>("chipText")->text(), "Check finished");
    EXPECT_EQ(part<QFrame>("chipCheck")->findChild<QToolButton*>("chipAction")->text(), "Folders");
    EXPECT_NE(part<QFrame>("chipCheck")->findChild<QLabel*>("chipMark"), nullptr);
    EXPECT_EQ(part<QFrame>("chipDone")->findChild<QLabel*>("chipMark"), nullptr);
    EXPECT_EQ(panel->property("zunHelpContext").toStringList(), (QStringList{"20-search/find-in-files", ""}));

    const std::vector<std::pair<QObject*, QThread*>> threads = {
        {panel->worker(), panel->worker_thread()}, {panel->loader(), panel->loader_thread()}};
    for (const auto& [object, thread] : threads) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->thread(), thread);
        EXPECT_NE(thread, qApp->thread());
        EXPECT_TRUE(QTest::qWaitFor([&, t = thread] { return t->isRunning(); }, kWaitMs));
        EXPECT_EQ(thread->priority(), QThread::InheritPriority);
    }
    EXPECT_NE(panel->worker_thread(), panel->loader_thread());
}

TEST_F(FindInFilesDockTest, LoadedLinesReachTheListThroughTheLoaderThread) {
    ScratchDir dir;
    const fs::path file = dir.write("mixed.txt", "первая needle\r\nשלום 😀 needle\r\n中文 needle\n");
    struct stat st {};
    ::stat(file.c_str(), &st);
    const int64_t ms = (int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec) / 1'000'000;
    panel->loader()->set_query(panel->epoch(), "needle", false, false, false);
    model()->append_file(panel->epoch(),
                         StoredFile{QString::fromStdString(file.string()), "d", int64_t(st.st_size), ms, false},
                         {0, 1, 2}, {1, 1, 1},
                         {MatchSpan{13, 6}, MatchSpan{14, 6}, MatchSpan{7, 6}}, {});
    model()->flush();
    model()->ensure_window_around(0);
    model()->request_missing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model()->index(2).data(SearchResultModel::LoadedRole).toBool(); }, kWaitMs));
    EXPECT_EQ(model()->index(2).data(SearchResultModel::TextRole).toString(), QStringLiteral("שלום 😀 needle"));
}

TEST_F(FindInFilesDockTest, ThePreviewOpensAtTheStoredHeightWithinTheSplitter) {
    struct Case {
        int stored;
        int splitter;
        int expected;
    };
    const std::vector<Case> cases = {{500, 400, 280}, {500, 150, 80}, {200, 600, 200}};
    show_panel(420, 900);
    add_file(QStringLiteral("/nowhere/αρχείο.txt"), 4);
    auto* button = part<QToolButton>("fragmentMode");
    auto* splitter = part<QSplitter>("searchSplit");
    for (const Case& c : cases) {
        QSettings().setValue(QStringLiteral("search/fragmentHeight"), QString::number(c.stored));
        panel->drop_fragment();
        size_splitter(c.splitter);
        button->setChecked(true);
        view()->setCurrentIndex(model()->index(1));
        panel->update_fragment();
        ASSERT_FALSE(panel->fragment()->isHidden()) << c.splitter;
        EXPECT_EQ(splitter->sizes().value(1), c.expected) << c.stored << " in " << c.splitter;
    }
}

TEST_F(FindInFilesDockTest, UncheckingThePreviewHidesItAfterItsTimerAndStoresTheSwitch) {
    show_panel(420, 700);
    add_file(QStringLiteral("/nowhere/日本語.txt"), 3);
    auto* button = part<QToolButton>("fragmentMode");
    auto* timer = panel->findChild<QTimer*>("fragmentTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 80);
    EXPECT_TRUE(timer->isSingleShot());

    button->setChecked(true);
    EXPECT_TRUE(SettingsStore::instance().value(kShowFragment).toBool());
    view()->setCurrentIndex(model()->index(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->fragment()->isHidden(); }, kWaitMs));

    button->setChecked(false);
    EXPECT_FALSE(SettingsStore::instance().value(kShowFragment).toBool());
    EXPECT_TRUE(timer->isActive()) << "the preview goes when its timer fires";
    EXPECT_FALSE(panel->fragment()->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->fragment()->isHidden(); }, kWaitMs));

    // A change made elsewhere moves the button.
    SettingsStore::instance().setValue(kShowFragment, true);
    EXPECT_TRUE(button->isChecked());
}

TEST_F(FindInFilesDockTest, TheSplitterStoresThePreviewHeightOnlyWhileThePreviewShows) {
    show_panel(420, 700);
    add_file(QStringLiteral("/nowhere/a.txt"), 3);
    auto* splitter = part<QSplitter>("searchSplit");
    emit splitter->splitterMoved(200, 1);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("search/fragmentHeight")));

    part<QToolButton>("fragmentMode")->setChecked(true);
    view()->setCurrentIndex(model()->index(1));
    panel->update_fragment();
    ASSERT_FALSE(panel->fragment()->isHidden());
    emit splitter->splitterMoved(200, 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("search/fragmentHeight")).toInt(), splitter->sizes().value(1));
}

TEST_F(FindInFilesDockTest, TheTargetOfARowIsItsFileAndForALineItsNumberAndSpans) {
    add_file(QStringLiteral("/nowhere/first.txt"), 2);
    add_file(QStringLiteral("/nowhere/second 😀.txt"), 3);
    const zun_app::FragmentTarget header = panel->fragment_target(model()->index(3));
    EXPECT_EQ(header.file.path, QStringLiteral("/nowhere/second 😀.txt"));
    EXPECT_EQ(header.line, -1);
    EXPECT_TRUE(header.spans.isEmpty());
    const zun_app::FragmentTarget line = panel->fragment_target(model()->index(6));
    EXPECT_EQ(line.file.path, QStringLiteral("/nowhere/second 😀.txt"));
    EXPECT_EQ(line.line, 4);
    EXPECT_EQ(line.spans, (QList<MatchSpan>{MatchSpan{2, 6}}));
}

TEST_F(FindInFilesDockTest, CollapsingAndExpandingAllKeepsTheTopFileOnTop) {
    show_panel(420, 600);
    for (int f = 0; f < 30; ++f) add_file(QStringLiteral("/nowhere/файл %1.txt").arg(f), 20);
    auto* collapse = part<QToolButton>("collapseAll");
    EXPECT_EQ(collapse->toolTip(), "Collapse all");
    const int row = model()->row_of_file(12) + 7;
    view()->scrollTo(model()->index(row), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(model()->file_of_row(view()->indexAt(QPoint(0, 0)).row()), 12);

    for (const char* tip : {"Expand all", "Collapse all"}) {
        collapse->click();
        const QModelIndex top = view()->indexAt(QPoint(0, 0));
        EXPECT_EQ(top.row(), model()->row_of_file(12)) << tip;
        EXPECT_EQ(collapse->toolTip(), tip);
    }
}

TEST_F(FindInFilesDockTest, TheStickyHeaderNamesTheFileWhoseLinesAreOnTop) {
    show_panel(420, 500);
    const QString a = QStringLiteral("/nowhere/שלום.txt");
    const QString b = QStringLiteral("/nowhere/中文 😀 b.txt");
    add_file(a, 5);
    add_file(b, 60);
    auto* sticky = part<zun_app::StickyFileHeader>("stickyHeader");
    struct Case {
        int row;
        bool shown;
        QString file;
    };
    const int b_row = model()->row_of_file(1);
    const std::vector<Case> cases = {
        {b_row + 3, true, b}, {b_row, false, {}}, {2, true, a}, {0, false, {}}, {b_row + 1, true, b}};
    for (const Case& c : cases) {
        view()->scrollTo(model()->index(c.row), QAbstractItemView::PositionAtTop);
        ASSERT_EQ(view()->indexAt(QPoint(0, 0)).row(), c.row);
        EXPECT_EQ(sticky->isVisible(), c.shown) << c.row;
        if (!c.shown) continue;
        EXPECT_EQ(sticky->property("filePath").toString(), c.file) << c.row;
        EXPECT_EQ(sticky->index().row(), model()->row_of_file(c.file == a ? 0 : 1));
        EXPECT_EQ(sticky->geometry(),
                  QRect(0, 0, view()->viewport()->width(), zun_app::SearchResultDelegate::kFileRowHeight + 4));
    }
    model()->reset(panel->epoch());
    EXPECT_FALSE(sticky->isVisible()) << "an empty list has no header";
}

TEST_F(FindInFilesDockTest, HundredsOfRowsInsertedInOneTurnUpdateTheStickyHeaderOnce) {
    show_panel(420, 500);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    add_file(QStringLiteral("/nowhere/first.txt"), 100);
    QScrollBar* bar = view()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, kWaitMs));
    QCoreApplication::processEvents();
    const int before = panel->sticky_updates();
    for (int batch = 0; batch < 3; ++batch) {
        for (int f = 0; f < 40; ++f) add_file(QStringLiteral("/nowhere/%1/%2.txt").arg(batch).arg(f), 5, false);
        model()->flush();
    }
    ASSERT_GT(model()->rowCount(), 700);
    EXPECT_EQ(panel->sticky_updates(), before) << "nothing before the event loop turns";
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->sticky_updates() > before; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->sticky_updates(), before + 1);
}

TEST_F(FindInFilesDockTest, TheScrollTipCountsMatchesInTheLocaleAndSaysWhileRunning) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    show_panel(420, 500);
    auto* tip = part<QLabel>("scrollTip");
    QScrollBar* bar = view()->verticalScrollBar();

    // An empty list: the range is empty, and the tip sits at the track's top.
    emit bar->sliderPressed();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "1 of 0");
    EXPECT_EQ(tip->y(), bar->mapTo(view(), QPoint(0, 0)).y());
    emit bar->sliderReleased();
    EXPECT_FALSE(tip->isVisible());

    add_file(QStringLiteral("/nowhere/一.txt"), 12'000);
    add_file(QStringLiteral("/nowhere/二.txt"), 345);
    struct Case {
        bool running;
        QString text;
    };
    for (const Case& c : {Case{false, "1 of 12,345"}, Case{true, QStringLiteral("1 of 12,345…")}}) {
        panel->show_running(c.running);
        emit bar->sliderPressed();
        EXPECT_EQ(tip->text(), c.text);
        EXPECT_EQ(tip->x(), bar->mapTo(view(), QPoint(0, 0)).x() - tip->width() - 6);
        emit bar->sliderReleased();
    }
    panel->show_running(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > model()->row_of_file(1); }, kWaitMs));
    emit bar->sliderPressed();
    bar->setValue(model()->row_of_file(1) + 1);
    EXPECT_EQ(tip->text(), "12,001 of 12,345");
    bar->setValue(bar->maximum());
    EXPECT_EQ(tip->y() + tip->height(), bar->mapTo(view(), QPoint(0, 0)).y() + bar->height());
    emit bar->sliderReleased();
    QLocale::setDefault(saved);
}

TEST_F(FindInFilesDockTest, TheTogglesTakeTheSettingsOnlyWhenThePanelIsBuilt) {
    struct Case {
        bool match_case, whole_word, regex;
    };
    SettingsStore& settings = SettingsStore::instance();
    for (const Case& c : {Case{true, false, true}, Case{false, true, false}}) {
        settings.setValue("settings/search/caseSensitive", c.match_case);
        settings.setValue("settings/search/wholeWord", c.whole_word);
        settings.setValue("settings/search/regex", c.regex);
        FindInFilesDock built(plugins);
        const QList<QToolButton*> toggles = toggles_of(built);
        ASSERT_EQ(toggles.size(), 3);
        EXPECT_EQ(toggles[0]->isChecked(), c.match_case);
        EXPECT_EQ(toggles[1]->isChecked(), c.whole_word);
        EXPECT_EQ(toggles[2]->isChecked(), c.regex);

        settings.setValue("settings/search/caseSensitive", !c.match_case);
        EXPECT_EQ(toggles[0]->isChecked(), c.match_case) << "a later change is not followed";
        toggles[1]->click();
        EXPECT_EQ(settings.value("settings/search/wholeWord").toBool(), c.whole_word) << "flipping writes nothing";
    }
    for (const char* key : {"settings/search/caseSensitive", "settings/search/wholeWord", "settings/search/regex"}) {
        settings.reset_key(key);
    }
}

TEST_F(FindInFilesDockTest, TheThemeIsAppliedAgainOnEveryChange) {
    zun_app::ThemeManager& themes = zun_app::ThemeManager::instance();
    const zun_app::ThemeMode original = themes.mode();
    const QString before = themes.tokens().bg.name();
    EXPECT_TRUE(panel->styleSheet().contains(QStringLiteral("QFrame#searchField { background:%1;").arg(before)));
    const zun_app::ThemeMode other =
        original == zun_app::ThemeMode::Light ? zun_app::ThemeMode::Dark : zun_app::ThemeMode::Light;
    themes.setMode(other);
    const QString after = themes.tokens().bg.name();
    ASSERT_NE(before, after);
    EXPECT_TRUE(panel->styleSheet().contains(QStringLiteral("QFrame#searchField { background:%1;").arg(after)));
    EXPECT_EQ(panel->findChild<zun_app::SearchStrip*>("searchStrip")->color(), themes.tokens().accent);
    themes.setMode(original);
}

TEST_F(FindInFilesDockTest, EscapeInTheQueryStopsARunOnceAndIsLeftAloneWhileIdle) {
    EscapeProbe probe;
    panel->installEventFilter(&probe);
    QLineEdit* query = panel->query_field();
    FindInFilesWorker* worker = panel->worker();

    press(query, Qt::Key_Escape);
    EXPECT_EQ(probe.seen, 1) << "idle: the key goes on to the panel's owners";
    EXPECT_FALSE(worker->cancel.load());

    panel->show_running(true);
    EXPECT_TRUE(part<QToolButton>("stopButton")->isVisibleTo(panel.get()));
    press(query, Qt::Key_Escape);
    EXPECT_EQ(probe.seen, 1) << "running: the key is taken";
    EXPECT_TRUE(worker->cancel.load());
    EXPECT_TRUE(panel->stop_requested());
    EXPECT_FALSE(part<QToolButton>("stopButton")->isVisibleTo(panel.get()));
    EXPECT_FALSE(part<QFrame>("stopSeparator")->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->running()) << "the run ends when the worker says so";

    worker->cancel.store(false);
    press(query, Qt::Key_Escape);
    EXPECT_EQ(probe.seen, 1) << "taken again";
    EXPECT_FALSE(worker->cancel.load()) << "the stop is asked for once a run";
    worker->cancel.store(false);
}

TEST_F(FindInFilesDockTest, EscapeOnTheListTakesBackASelectionOnly) {
    show_panel(420, 500);
    add_file(QStringLiteral("/nowhere/x.txt"), 4);
    EscapeProbe probe;
    panel->installEventFilter(&probe);
    view()->selectionModel()->select(model()->index(2), QItemSelectionModel::ClearAndSelect);
    press(view(), Qt::Key_Escape);
    EXPECT_EQ(probe.seen, 0);
    EXPECT_FALSE(view()->selectionModel()->hasSelection());
    press(view(), Qt::Key_Escape);
    EXPECT_EQ(probe.seen, 1) << "without a selection the key goes on";
}

TEST_F(FindInFilesDockTest, APressOnAChevronFoldsOnlyWithTheLeftButtonOnAFileRow) {
    show_panel(420, 500);
    add_file(QStringLiteral("/nowhere/a.txt"), 4);
    add_file(QStringLiteral("/nowhere/b.txt"), 4);
    struct Case {
        Qt::MouseButton button;
        int row;
        bool folds;
    };
    const std::vector<Case> cases = {
        {Qt::LeftButton, 0, true}, {Qt::RightButton, 0, false}, {Qt::LeftButton, 2, false}, {Qt::MiddleButton, 0, false}};
    for (const Case& c : cases) {
        const int rows = model()->rowCount();
        const QRect rect = view()->visualRect(model()->index(c.row));
        QTest::mouseClick(view()->viewport(), c.button, {}, QPoint(rect.left() + 12, rect.center().y()));
        EXPECT_EQ(model()->rowCount() != rows, c.folds) << c.button << " on row " << c.row;
        if (model()->rowCount() != rows) {
            EXPECT_EQ(view()->currentIndex().row(), c.row);
            model()->toggle_collapsed(c.row);
        }
    }
    const QRect rect = view()->visualRect(model()->index(0));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
    EXPECT_EQ(model()->rowCount(), 10) << "beside the chevron nothing folds";
}

TEST_F(FindInFilesDockTest, CancelWhileIdleStillRaisesTheEpochAndEmptiesListAndStatus) {
    add_file(QStringLiteral("/nowhere/a.txt"), 4);
    auto* status = part<QLabel>("searchMeta");
    status->setText(QStringLiteral("4 matches in 1 file"));
    const quint64 epoch = panel->epoch();
    for (int round = 1; round <= 2; ++round) {
        panel->cancel_search();
        EXPECT_EQ(panel->epoch(), epoch + round);
        EXPECT_EQ(model()->epoch(), panel->epoch());
        EXPECT_EQ(model()->rowCount(), 0);
        EXPECT_TRUE(status->text().isEmpty());
        EXPECT_FALSE(panel->running());
        EXPECT_TRUE(panel->fragment()->isHidden());
    }
    // Files of the old epoch are dropped.
    model()->append_file(epoch, StoredFile{"/nowhere/late.txt", "", 1, 0, false}, {0}, {1}, {MatchSpan{0, 1}}, {});
    model()->flush();
    EXPECT_EQ(model()->rowCount(), 0);
}

// A start of the cancelled epoch that reaches the worker after the cancel
// searches nothing; the next epoch's start runs.
TEST_F(FindInFilesDockTest, AStartOfACancelledEpochReturnsWithoutSearching) {
    ScratchDir dir;
    dir.write("один.txt", "needle 中文\r\n");
    FindInFilesWorker* worker = panel->worker();
    std::mutex lock;
    std::vector<quint64> finished;
    QObject::connect(worker, &FindInFilesWorker::scanFinished, worker,
                     [&](quint64 epoch, qint64, int, qint64, bool, const QString&) {
                         const std::lock_guard<std::mutex> hold(lock);
                         finished.push_back(epoch);
                     },
                     Qt::DirectConnection);
    FindInFilesWorker::Root root;
    root.path = QString::fromStdString(dir.path().string());
    const QList<FindInFilesWorker::Root> roots{root};
    panel->cancel_search();
    const quint64 old_epoch = panel->epoch();  // the run the next cancel ends
    panel->cancel_search();
    const quint64 next = panel->epoch() + 1;
    // On the worker's thread, in this order: the old start, then the next
    // one wanted and started.
    QMetaObject::invokeMethod(worker, [worker, roots, old_epoch] {
        worker->start(roots, "needle", false, false, false, old_epoch);
    }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(worker, [worker, roots, next] {
        worker->want(next);
        worker->start(roots, "needle", false, false, false, next);
    }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::lock_guard<std::mutex> hold(lock);
        return !finished.empty();
    }, kWaitMs));
    const std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(finished, (std::vector<quint64>{next}));
}

TEST_F(FindInFilesDockTest, AHistoryEntryChangesTheTogglesWithoutSignalsAndHidesTheRegexError) {
    panel->show_regex_error(QStringLiteral("missing ): (a"));
    auto* field = part<QFrame>("searchField");
    EXPECT_TRUE(field->property("error").toBool());
    QSignalSpy toggled(toggles_of(*panel).at(2), &QToolButton::toggled);
    panel->apply_entry({QStringLiteral("привет 😀 שלום (a"), true, true, true});
    EXPECT_EQ(panel->query_field()->text(), QStringLiteral("привет 😀 שלום (a"));
    EXPECT_EQ(toggled.size(), 0);
    EXPECT_TRUE(part<QLabel>("regexError")->isHidden());
    EXPECT_FALSE(field->property("error").toBool());

    // Unchecking the regular expression takes a shown error away.
    panel->show_regex_error(QStringLiteral("no argument for repetition operator: *"));
    toggles_of(*panel).at(2)->click();
    EXPECT_TRUE(part<QLabel>("regexError")->isHidden());
}

TEST_F(FindInFilesDockTest, OutsideTextIsShownAsPlainText) {
    for (const char* name : {"regexError", "searchMeta", "scrollTip"}) {
        EXPECT_EQ(part<QLabel>(name)->textFormat(), Qt::PlainText) << name;
    }
    for (const char* chip : {"chipCheck", "chipDone", "chipRebuild"}) {
        EXPECT_EQ(part<QFrame>(chip)->findChild<QLabel*>("chipText")->textFormat(), Qt::PlainText) << chip;
    }
    show_panel(600, 500);
    const QString markup = QStringLiteral("<b>x</b>");
    panel->show_regex_error(markup);
    auto* label = part<QLabel>("regexError");
    EXPECT_EQ(label->text(), markup);
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(markup))
        << "the tags are shown, not read";
}

TEST_F(FindInFilesDockTest, TheStripAnimatesOnlyWhileRunningIndeterminateAndShown) {
    show_panel(420, 400);
    auto* strip = part<zun_app::SearchStrip>("searchStrip");
    EXPECT_TRUE(strip->isHidden());
    EXPECT_FALSE(strip->animating());
    const int top = part<QWidget>("searchHeadRow")->y();
    panel->show_running(true);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->animating());
    EXPECT_EQ(part<QWidget>("searchHeadRow")->y(), top) << "the strip keeps its room while hidden";
    const double phase = strip->phase();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->phase() != phase; }, kWaitMs));
    strip->set_fraction(0.5);
    EXPECT_FALSE(strip->animating());
    EXPECT_EQ(strip->bar_rect(), QRect(0, 0, strip->width() / 2, 2));
    strip->set_fraction(3.0);
    EXPECT_EQ(strip->bar_rect().width(), strip->width());
    panel->show_running(false);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_FALSE(strip->animating());
    EXPECT_DOUBLE_EQ(strip->property("fraction").toDouble(), -1.0);
}

// A fresh folder in memory where the system has one (a hundred thousand
// files are made and removed in seconds there), else under /tmp.
class MemoryDir {
public:
    MemoryDir() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "zun-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~MemoryDir() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

// Destroying the panel while its worker searches a large tree: the worker is
// told to stop and a second start queued behind the running one returns at
// once, so the destructor waits for both threads only briefly; nothing of
// either start is reported after the first run's end.
TEST(FindInFilesDockTeardown, WaitsForBothThreadsWhileALongSearchRunsAndRunsNothingQueued) {
    const MemoryDir dir;
    ASSERT_FALSE(dir.path().empty());
    constexpr int kFolders = 100;
    constexpr int kPerFolder = 1000;
    for (int d = 0; d < kFolders; ++d) {
        const fs::path folder = dir.path() / ("каталог_" + std::to_string(d));
        fs::create_directory(folder);
        for (int f = 0; f < kPerFolder; ++f) {
            std::ofstream(folder / ("f" + std::to_string(f) + ".txt")) << "строка needle 中文 " << f << "\r\n";
        }
    }
    editor::PluginManager plugins;
    auto panel = std::make_unique<FindInFilesDock>(plugins);
    FindInFilesWorker* worker = panel->worker();

    std::mutex lock;
    std::vector<char> reports;  // 'm' files matched, 'p' progress, 'f' finished
    const auto note = [&](char kind) {
        const std::lock_guard<std::mutex> hold(lock);
        reports.push_back(kind);
    };
    QObject::connect(worker, &FindInFilesWorker::filesMatched, worker, [&] { note('m'); }, Qt::DirectConnection);
    QObject::connect(worker, &FindInFilesWorker::scanProgress, worker, [&] { note('p'); }, Qt::DirectConnection);
    std::atomic<bool> stopped{false};
    QObject::connect(worker, &FindInFilesWorker::scanFinished, worker,
                     [&](quint64, qint64, int, qint64, bool was_stopped, const QString&) {
                         stopped = was_stopped;
                         note('f');
                     },
                     Qt::DirectConnection);
    std::atomic<int> threads_finished{0};
    for (QThread* thread : {panel->worker_thread(), panel->loader_thread()}) {
        QObject::connect(thread, &QThread::finished, thread, [&] { ++threads_finished; }, Qt::DirectConnection);
    }

    FindInFilesWorker::Root root;
    root.path = QString::fromStdString(dir.path().string());
    const QList<FindInFilesWorker::Root> roots{root};
    worker->want(1);
    for (int start = 0; start < 2; ++start) {
        QMetaObject::invokeMethod(worker, [worker, roots] { worker->start(roots, "needle", false, false, false, 1); },
                                  Qt::QueuedConnection);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::lock_guard<std::mutex> hold(lock);
        return !reports.empty();
    }, kWaitMs));
    QPointer<FindInFilesWorker> alive(worker);
    panel.reset();

    EXPECT_EQ(threads_finished.load(), 2) << "the destructor returns after both threads";
    EXPECT_TRUE(alive.isNull()) << "the worker went with its thread";
    const std::lock_guard<std::mutex> hold(lock);
    const auto finished = std::find(reports.begin(), reports.end(), 'f');
    ASSERT_NE(finished, reports.end()) << "the stopped run ends with its report";
    EXPECT_EQ(finished + 1, reports.end()) << "the start queued behind it reported nothing";
    EXPECT_TRUE(stopped.load()) << "the run was stopped, not finished";
}

}  // namespace
