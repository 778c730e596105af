// The scan status segment's texts, and its folders popup: rows, states,
// placement and the rebuild on every report while it is open.
#include "app/projects/status/scan_status_segment.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/plain_tool_tip.h"

namespace zun_app {
namespace {

using FilesProgress = FileTableService::Progress;
using IndexProgress = ContentIndexService::Progress;

class SegmentFixture : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    static FilesProgress checking(QStringList queued, QString current, uint64_t done, uint64_t expected) {
        FilesProgress p;
        p.checking = !queued.isEmpty();
        p.queued = std::move(queued);
        p.current = std::move(current);
        p.files_done = done;
        p.files_expected = expected;
        return p;
    }
    static IndexProgress indexing(QString root, uint64_t files_done, uint64_t files_total, uint64_t bytes_done,
                                  uint64_t bytes_total, bool finishing = false) {
        return {true, std::move(root), files_done, files_total, bytes_done, bytes_total, finishing};
    }

    // The state label of the popup row whose name label says `name`.
    static QLabel* row_label(QFrame* popup, const QString& name, const char* object) {
        for (QWidget* row : popup->findChildren<QWidget*>(QStringLiteral("folderRow"))) {
            auto* label = row->findChild<QLabel*>(QStringLiteral("folderName"));
            if (label != nullptr && label->text() == name) return row->findChild<QLabel*>(QLatin1String(object));
        }
        return nullptr;
    }

    FileTableService tables_;
    ContentIndexService index_{tables_, {.free_space = {}, .options_seen = {}, .job_done = {},
                                         .has_application = [] { return false; }}};
};

// Every text the segment shows, with its tool tip and visibility.
TEST_F(SegmentFixture, TextsFollowBothServices) {
    const QString mb_tip = QStringLiteral("Content index: %1 · files 1,200 of 3,400 · 5 of 12 MB");
    struct Case {
        const char* name;
        QStringList finished_before;  // roots reported finished in this stretch
        FilesProgress files;
        IndexProgress index;
        bool visible;
        QString text;
        QString tip;  // as written; the segment shows it as plain text
    };
    const QString plain = QStringLiteral("Background work on folders");
    const std::vector<Case> cases = {
        {"both idle", {}, {}, {}, false, {}, plain},
        {"a count without a previous table", {}, checking({"/w/数据"}, "/w/数据", 12'345, 0), {}, true, "12,345", plain},
        {"a percentage", {}, checking({"/w/a"}, "/w/a", 250, 1000), {}, true, "25 %", plain},
        {"more done than expected", {}, checking({"/w/a"}, "/w/a", 1500, 1000), {}, true, "100 %", plain},
        {"three of five still queued", {"/w/one", "/w/two"}, checking({"/w/c", "/w/d", "/w/e"}, "/w/c", 40, 100), {},
         true, "3 of 5 · 40 %", plain},
        {"both busy: the file check wins", {}, checking({"/w/a"}, "/w/a", 7, 0),
         indexing("/w/b", 1, 2, 3, 4), true, "7", plain},
        {"an index build", {}, {}, indexing("/home/ü/проект", 1200, 3400, 5 * (1u << 20) + 17, 12 * (1u << 20) + 999),
         true, "Index 41 %", mb_tip.arg(QStringLiteral("проект"))},
        {"an index of nothing", {}, {}, indexing("/w/leer", 0, 0, 0, 0), true, "Index 0 %",
         QStringLiteral("Content index: leer · files 0 of 0 · 0 of 0 MB")},
        {"finishing", {}, {}, indexing("/w/fertig", 9, 9, 9, 9, true), true, "Index: finishing",
         QStringLiteral("Content index: fertig · writing the report")},
        {"the file-system root", {}, {}, indexing("/", 0, 10, 0, 10, true), true, "Index: finishing",
         QStringLiteral("Content index: / · writing the report")},
        // A file name cannot hold "/", so the markup is an opening tag and an entity.
        {"a name that looks like markup", {}, {}, indexing("/w/<b>x&amp;", 9, 9, 9, 9, true), true, "Index: finishing",
         QStringLiteral("Content index: <b>x&amp; · writing the report")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanStatusSegment segment(tables_, index_);
        if (!c.finished_before.isEmpty()) {
            segment.apply(checking(c.finished_before, c.finished_before.first(), 0, 0));
            for (const QString& root : c.finished_before) segment.note_finished(root);
        }
        segment.apply_index(c.index);
        segment.apply(c.files);
        EXPECT_EQ(segment.isVisibleTo(nullptr), c.visible);
        if (c.visible) EXPECT_EQ(segment.text().toStdString(), c.text.toStdString());
        const QString tip = c.tip == plain ? plain : plain_tool_tip(c.tip);
        EXPECT_EQ(segment.toolTip().toStdString(), tip.toStdString());
    }
    EXPECT_EQ(ScanStatusSegment::folder_name(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(ScanStatusSegment::folder_name(QStringLiteral("/home/שלום/")), QStringLiteral("/home/שלום/"));
    EXPECT_EQ(ScanStatusSegment::folder_name(QStringLiteral("/home/שלום")), QStringLiteral("שלום"));
}

// The popup opens at the status bar while the segment is hidden, lists every
// folder seen with its state, and is rebuilt and placed again on each report.
TEST_F(SegmentFixture, PopupListsFoldersAndFollowsReports) {
    QWidget window;
    window.resize(800, 600);
    auto* bar = new QStatusBar(&window);
    bar->setGeometry(0, 560, 800, 40);
    auto* segment = new ScanStatusSegment(tables_, index_, bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString checking_root = QStringLiteral("/srv/東京");
    const QString queued_root = QStringLiteral("/srv/<b>x&amp;");
    const QString done_root = QStringLiteral("/srv/done 🎉");
    const QString failed_root = QStringLiteral("/srv/gone");
    segment->note_finished(done_root);
    segment->note_finished(failed_root);
    FilesProgress idle;
    idle.check_failed = {failed_root};
    idle.folder_missing = {failed_root};
    segment->apply(idle);
    EXPECT_FALSE(segment->isVisible());

    segment->show_folders(bar);
    QFrame* popup = segment->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 30'000));
    EXPECT_TRUE(segment->property("open").toBool());
    const QPoint anchor = bar->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->x(), anchor.x());
    EXPECT_EQ(popup->y() + popup->height(), anchor.y());
    EXPECT_EQ(row_label(popup, QStringLiteral("gone"), "folderState")->text(), QStringLiteral("Could not be listed"));
    EXPECT_EQ(row_label(popup, QStringLiteral("done 🎉"), "folderState")->text(), QStringLiteral("Done"));

    // A report while open: rebuilt with the new rows, placed again.
    FilesProgress busy = checking({checking_root, queued_root}, checking_root, 5, 10);
    busy.check_failed = idle.check_failed;
    segment->apply(busy);
    struct Row {
        QString name;
        QString state;
    };
    for (const Row& row : {Row{"東京", "Checking the file list · 5 of ~10"}, Row{"<b>x&amp;", "Queued"},
                           Row{"done 🎉", "Done"}, Row{"gone", "Could not be listed"}}) {
        SCOPED_TRACE(row.name.toStdString());
        QLabel* state = row_label(popup, row.name, "folderState");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->text(), row.state);
        EXPECT_EQ(state->textFormat(), Qt::PlainText);
        EXPECT_EQ(row_label(popup, row.name, "folderName")->textFormat(), Qt::PlainText);
    }
    const auto bars = popup->findChildren<QProgressBar*>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->maximum(), 100);
    EXPECT_EQ(bars[0]->value(), 50);
    EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("foldersHeader"))->text(), QStringLiteral("FOLDERS"));
    QLabel* failed_state = row_label(popup, QStringLiteral("gone"), "folderState");
    failed_state->ensurePolished();
    EXPECT_EQ(failed_state->palette().color(failed_state->foregroundRole()), ThemeManager::instance().tokens().warn);
    QLabel* done_state = row_label(popup, QStringLiteral("done 🎉"), "folderState");
    done_state->ensurePolished();
    EXPECT_NE(done_state->palette().color(done_state->foregroundRole()), ThemeManager::instance().tokens().warn);
    // The segment shows now, so it is the anchor it was given no more; the
    // remembered anchor stays until the next open.
    EXPECT_EQ(popup->y() + popup->height(), bar->mapToGlobal(QPoint(0, 0)).y());

    // No previous table: a plain count and a busy indicator.
    segment->apply(checking({checking_root}, checking_root, 77, 0));
    EXPECT_EQ(row_label(popup, QStringLiteral("東京"), "folderState")->text(),
              QStringLiteral("Checking the file list · 77"));
    const auto busy_bars = popup->findChildren<QProgressBar*>();
    ASSERT_EQ(busy_bars.size(), 1);
    EXPECT_EQ(busy_bars[0]->maximum(), 0);

    popup->hide();
    EXPECT_FALSE(segment->property("open").toBool());
}

}  // namespace
}  // namespace zun_app
