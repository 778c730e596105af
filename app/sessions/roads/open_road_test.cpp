// The open road on a small tab host: which tab kind a file gets, the two
// gates and their questions, the journal entries around an open, the
// quarantine banner's notices, and the codec cache.
#include "app/sessions/roads/open_road.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/plugin_host/process_plugins.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/sessions/host/tab_host_fixture.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/journal/open_journal.h"
#include "app/sessions/roads/quarantine_notices.h"
#include "app/settings_themes/settings/recent_files.h"
#include "editor/plugins/plugin_manager.h"
#include "pdf_builder.h"
#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "stub_document_tab.h"
#include "temp_settings_profile.h"

namespace {

namespace journal = zun_app::journal;
using zun_app::OpenRoad;
using zun_app::WindowPrompts;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// The fixture plug-ins, loaded once into the process's manager: a format
// reader of csv/tsv, an image and rich reader, and a second rich reader.
const editor::LoadedPlugin* g_reader = nullptr;
const editor::LoadedPlugin* g_road = nullptr;
const editor::LoadedPlugin* g_second = nullptr;

// A tab host with its banner, and the road over them.
struct Road {
    zun_test::TestTabHost host;
    zun_app::QuarantineBanner* banner = new zun_app::QuarantineBanner(host.window());
    zun_app::QuarantineNotices notices{host, banner};
    OpenRoad road{host, notices, nullptr};
};

// An untitled tab, as New makes one.
class UntitledTab : public zun_test::StubDocumentTab {};

class OpenRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        editor::PluginManager& plugins = zun_app::plugin_manager();
        if (g_road != nullptr) return;
        g_reader = plugins.load_one(ZUN_FIXTURE_READER_PLUGIN);
        g_road = plugins.load_one(ZUN_FIXTURE_OPEN_ROAD_PLUGIN);
        g_second = plugins.load_one(ZUN_FIXTURE_OPEN_ROAD_SECOND_PLUGIN);
    }

    void SetUp() override {
        ASSERT_NE(g_reader, nullptr);
        ASSERT_NE(g_road, nullptr);
        ASSERT_NE(g_second, nullptr);
        saved_ = WindowPrompts::current();
        WindowPrompts& prompts = WindowPrompts::current();
        prompts.warn = [this](QWidget*, const QString& title, const QString& text, const QString& reason) {
            asked.push_back(QStringLiteral("warn ") + title + QStringLiteral(": ") + text);
            reasons.push_back(reason);
        };
        prompts.ask_open = [this](QWidget*, const QString&, const QString& text) {
            asked.push_back(QStringLiteral("ask ") + text);
            return answer_open;
        };
        zun_app::RecentFiles::instance().load();
        fresh();
    }
    void TearDown() override {
        at.reset();
        WindowPrompts::current() = saved_;
        zun_app::plugin_manager().set_enabled("org.zun.test.reader", true);
        zun_app::plugin_manager().set_enabled("org.zun.test.open_road", true);
    }

    void fresh() { at = std::make_unique<Road>(); }
    OpenRoad& road() { return at->road; }
    bool open(const QString& path, bool as_text = false,
              std::optional<editor::encoding::TextEncoding> encoding = std::nullopt) {
        return road().open_file_in_tab(path, as_text, encoding);
    }
    QString write(const std::string& name, const std::string& bytes) { return qpath(scratch.write(name, bytes)); }
    QStringList pending() const { return QSettings().value(journal::kPendingKey).toStringList(); }
    QWidget* current() const { return at->host.current_page(); }
    int count() const { return at->host.tab_count(); }
    QString kind() const { return current() == nullptr ? QString() : QString::fromLatin1(current()->metaObject()->className()); }
    void quarantine(const QString& path) {
        QSettings settings;
        settings.setValue(journal::kPendingKey, path);
        settings.sync();
        journal::promote_pending();
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<Road> at;
    QStringList asked;
    QStringList reasons;
    bool answer_open = false;

private:
    WindowPrompts saved_;
};

const std::string kNul("bin\0ary\0", 8);

// A one-page PDF of `version` with a line of text.
std::string small_pdf(const char* version) {
    zun_test::PdfBuilder pdf;
    pdf.add_text(pdf.add_page(), 72, 100, 14, "Report");
    std::string bytes = pdf.build();
    bytes.replace(5, 3, version);
    return bytes;
}

TEST_F(OpenRoadTest, EachFileGetsTheTabKindItCallsFor) {
    struct Case {
        const char* name;
        std::string bytes;
        bool as_text;
        bool answer;       // to a question, if one is asked
        const char* kind;  // the current tab's class; empty: refused
        const char* asked; // the start of what the user was asked or told; empty: nothing
    };
    const std::vector<Case> cases = {
        {"report.PDF", small_pdf("1.7"), false, false, "zun_app::PdfViewerWidget", ""},
        {"report.pdf", small_pdf("1.4"), true, false, "zun_app::PdfViewerWidget", ""},
        {"header-only.pdf", "%PDF-1.7\n", false, false, "", "warn Open: Failed to open PDF: "},
        {"fake.pdf", "not a pdf", false, false, "", "warn Open: Failed to open PDF: "},
        {"таблица.csv", "a,b\n1,2\n", false, false, "zun_app::CsvTableWidget", ""},
        {"cells.TSV", "a\tb\n", false, false, "zun_app::CsvTableWidget", ""},
        {"cells.csv", "a,b\n", true, false, "zun_app::EditorWidget", ""},
        {"binary.csv", kNul, true, false, "zun_app::EditorWidget", ""},
        {"picture.png", "IMG1", false, false, "zun_app::ImageViewerWidget", ""},
        {"picture.png", "IMG1", true, false, "zun_app::EditorWidget", ""},
        {"broken.png", "\x89PNG" + kNul, false, false, "", "ask broken.png looks like a binary file.\n\nOpen it as text anyway?"},
        {"broken.png", "\x89PNG" + kNul, false, true, "zun_app::EditorWidget", "ask broken.png looks like"},
        {"letter.rtf", "{\\rtf Привет}", false, false, "zun_app::RichEditorWidget", ""},
        {"letter.rtf", "{\\rtf Привет}", true, false, "zun_app::RichEditorWidget", ""},
        {"plain.rtf", "just words", false, false, "zun_app::EditorWidget", ""},
        {"README", "no extension\n", false, false, "zun_app::EditorWidget", ""},
        {".rtf", "{\\rtf hidden}", false, false, "zun_app::EditorWidget", ""},
        {"core.bin", kNul, false, false, "", "ask core.bin looks like a binary file.\n\nOpen it as text anyway?"},
        {"late-nul.txt", std::string(8191, 'a') + std::string(1, '\0'), false, false, "", "ask late-nul.txt looks like"},
        {"past-nul.txt", std::string(8192, 'a') + std::string(1, '\0'), false, false, "zun_app::EditorWidget", ""},
        {"wide.txt", std::string("\xFF\xFE" "a\0b\0", 6), false, false, "zun_app::EditorWidget", ""},
        {"missing.txt", "", false, false, "", "warn Open: Failed to open "},
    };
    for (const Case& c : cases) {
        fresh();
        asked.clear();
        journal::clear_pending_on_quit();
        const QString path = std::string(c.name) == "missing.txt" ? qpath(scratch.path("missing.txt")) : write(c.name, c.bytes);
        answer_open = c.answer;
        const QStringList recent_before = zun_app::RecentFiles::instance().items();
        const bool opened = open(path, c.as_text);
        const std::string what = std::string(c.name) + (c.as_text ? " as text" : "") + (c.answer ? " answered Open" : "");
        EXPECT_EQ(opened, *c.kind != '\0') << what;
        if (*c.kind != '\0') {
            EXPECT_EQ(kind(), QString::fromLatin1(c.kind)) << what;
            EXPECT_EQ(at->host.strip()->tabText(at->host.strip()->currentIndex()), QFileInfo(path).fileName()) << what;
            EXPECT_EQ(at->host.strip()->tabToolTip(at->host.strip()->currentIndex()), path) << what;
            EXPECT_EQ(at->host.wired, QList<zun_app::DocumentTab*>{qobject_cast<zun_app::DocumentTab*>(current())}) << what;
            EXPECT_GE(at->host.follows, 1) << what << ": the read-outs follow the new tab";
            EXPECT_EQ(pending(), QStringList{path}) << what << ": held after the open";
            // A file opened through the binary question is saved byte for byte.
            if (auto* editor = qobject_cast<zun_app::EditorWidget*>(current())) {
                EXPECT_EQ(editor->line_breaks_kept(), *c.asked != '\0') << what;
            }
        } else {
            EXPECT_EQ(count(), 0) << what;
            EXPECT_TRUE(pending().isEmpty()) << what << ": a refused open leaves no journal entry";
            EXPECT_EQ(zun_app::RecentFiles::instance().items(), recent_before) << what;
        }
        if (*c.asked == '\0') {
            EXPECT_TRUE(asked.isEmpty()) << what << ": " << asked.join('|').toStdString();
        } else {
            ASSERT_EQ(asked.size(), 1) << what << ": " << asked.join('|').toStdString();
            EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8(c.asked))) << what << ": " << asked[0].toStdString();
        }
    }
}

TEST_F(OpenRoadTest, ACsvThatNoPluginReadsGoesThroughTheBinaryGateAsText) {
    zun_app::plugin_manager().set_enabled("org.zun.test.reader", false);
    EXPECT_TRUE(open(write("plain.csv", "a,b\n")));
    EXPECT_EQ(kind(), QStringLiteral("zun_app::EditorWidget"));
    EXPECT_FALSE(open(write("nul.csv", kNul)));
    EXPECT_EQ(asked, QStringList{QStringLiteral("ask nul.csv looks like a binary file.\n\nOpen it as text anyway?")});
}

TEST_F(OpenRoadTest, TheTablesOpenAsTextGivesASecondTabBesideIt) {
    const QString path = write("rows.csv", "a,b\n");
    ASSERT_TRUE(open(path));
    auto* table = qobject_cast<zun_app::CsvTableWidget*>(current());
    ASSERT_NE(table, nullptr);
    emit table->openAsTextRequested(path);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(kind(), QStringLiteral("zun_app::EditorWidget"));
    EXPECT_TRUE(asked.isEmpty());

    // Opened again without as_text, the first tab showing it comes forward.
    at->host.set_current_index(1);
    EXPECT_TRUE(open(path));
    EXPECT_EQ(at->host.strip()->currentIndex(), 0);
    EXPECT_EQ(count(), 2);
}

TEST_F(OpenRoadTest, AFileAlreadyShownIsMadeCurrentAndItsAttemptEnds) {
    const QString first = write("één.txt", "one\n");
    const QString second = write("two.txt", "two\n");
    ASSERT_TRUE(open(first));
    ASSERT_TRUE(open(second));
    EXPECT_EQ(pending(), (QStringList{first, second})) << "both still inside their hold time";
    journal::clear_pending_on_quit();

    // Through another spelling of the same path.
    const QString other = QDir::cleanPath(qpath(scratch.path())) + QStringLiteral("/./één.txt");
    EXPECT_TRUE(open(other));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(at->host.strip()->currentIndex(), 0);
    EXPECT_TRUE(pending().isEmpty()) << "written and removed again";
}

TEST_F(OpenRoadTest, TheOpeningNoticeStartsAtFourMebibytesAndShowsOnce) {
    for (const uint64_t size : {uint64_t{4194303}, uint64_t{4194304}}) {
        fresh();
        const std::string name = "big-" + std::to_string(size) + ".log";
        const QString path = write(name, std::string(size, 'x'));
        ASSERT_TRUE(open(path));
        const QStringList shown = at->host.painted_messages.filter(QStringLiteral("Opening"));
        if (size < zun_app::OpenRoad::kAnnounceOpeningFrom) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        } else {
            EXPECT_EQ(shown, QStringList{QStringLiteral("Opening %1…").arg(QString::fromStdString(name))});
        }
        // The notice ends with the open, not seconds after it.
        EXPECT_EQ(at->host.ended_messages, shown);
    }
}

TEST_F(OpenRoadTest, AQuarantinedFileIsOpenedOnlyWhenTheUserSaysSo) {
    const QString path = write("<b>x<i>.txt", "crashed once\n");
    quarantine(path);
    ASSERT_TRUE(journal::is_quarantined(path));

    EXPECT_FALSE(open(path));
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "ask On <b>x<i>.txt the application previously terminated abnormally.\n\nOpen it anyway?")});
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(QSettings().contains(journal::kPendingKey)) << "Cancel writes no journal entry";
    EXPECT_TRUE(journal::is_quarantined(path));

    answer_open = true;
    EXPECT_TRUE(open(path));
    EXPECT_FALSE(journal::is_quarantined(path)) << "Open forgets the strike";
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(at->host.strip()->tabText(0), QStringLiteral("<b>x<i>.txt"));
}

TEST_F(OpenRoadTest, DuringARestoreNothingIsAskedAndSkipsAreListedPerOwner) {
    const QString owner = QStringLiteral("/home/u/p/.zun/.zunproject");
    const QString crashed = write("crashed.txt", "x\n");
    const QString other = write("other.txt", "y\n");
    const QString binary = write("image.raw", kNul);
    const QString fine = write("fine.txt", "ok\n");
    quarantine(crashed);
    quarantine(other);
    const QStringList recent_before = zun_app::RecentFiles::instance().items();

    zun_test::QtMessageCapture log;
    road().set_opening_restored_tab(true, owner);
    EXPECT_FALSE(open(crashed));
    EXPECT_FALSE(open(other));
    EXPECT_FALSE(open(binary));
    EXPECT_FALSE(open(qpath(scratch.path("gone.txt"))));
    EXPECT_TRUE(open(fine));
    road().set_opening_restored_tab(false);

    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_EQ(road().quarantine_skips().value(owner), (QStringList{crashed, other}));
    EXPECT_TRUE(log.warnings().contains(
        QStringLiteral("Skipping %1 during session restore: quarantined after a previous abnormal termination").arg(crashed)));
    EXPECT_TRUE(log.warnings().contains(
        QStringLiteral("Skipping %1 during session restore: looks binary and no format plugin claims it").arg(binary)));
    bool failure_logged = false;
    for (const QString& line : log.warnings()) failure_logged |= line.startsWith(QStringLiteral("Open: Failed to open "));
    EXPECT_TRUE(failure_logged) << log.warnings().join('\n').toStdString();
    EXPECT_EQ(zun_app::RecentFiles::instance().items(), recent_before) << "a restored tab is not a recent file";
    EXPECT_TRUE(at->banner->showing());
    EXPECT_EQ(at->banner->text(), QStringLiteral("image.raw not opened: looks binary, and no plugin accepts it"));
    EXPECT_EQ(at->notices.notice_path(), binary);

    // The user opens one of them after all: it leaves the skip list, whose
    // other entries stay in order.
    answer_open = true;
    EXPECT_TRUE(open(crashed));
    EXPECT_EQ(road().quarantine_skips().value(owner), QStringList{other});
}

TEST_F(OpenRoadTest, AForcedEncodingThatCannotReadTheFileFallsBackToDetection) {
    const QString path = write("latin.txt", "plain ascii without a mark\n");
    zun_test::QtMessageCapture log;
    EXPECT_TRUE(open(path, false, editor::encoding::TextEncoding::Utf16Le));
    EXPECT_EQ(log.warnings().count(QStringLiteral("open: %1 cannot be read as utf-16le - detecting").arg(path)), 1);
    auto* editor = qobject_cast<zun_app::EditorWidget*>(current());
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->current_encoding(), editor::encoding::TextEncoding::Utf16Le);
}

TEST_F(OpenRoadTest, APathThatIsNotARegularFileFailsAtOnce) {
    const std::filesystem::path fifo = scratch.path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(open(qpath(fifo)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "nothing blocked on it";
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("warn Open: Failed to open %1").arg(qpath(fifo)));
    EXPECT_EQ(reasons[0], QStringLiteral("It is not a regular file."));
    EXPECT_FALSE(open(qpath(scratch.path())));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(OpenRoadTest, CodecsAreKeptPerPluginAndNeverServedForASwitchedOffPlugin) {
    zun_app::PluginRichCodec* first = zun_app::rich_plugin_codec_for(g_road, QStringLiteral("rtf"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(zun_app::rich_plugin_codec_for(g_road, QStringLiteral("rtf")), first);
    EXPECT_EQ(first->image_scheme(), QStringLiteral("first"));
    EXPECT_EQ(first->features(), 0x101u);
    EXPECT_EQ(first->paragraph_styles(), 0x1u);
    zun_app::PluginRichCodec* second = zun_app::rich_plugin_codec_for(g_second, QStringLiteral("rtf"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(zun_app::rich_plugin_codec_for(g_road, QStringLiteral("docx")), first);

    const QString path = write("memo.rtf", "{\\rtf note}");
    ASSERT_TRUE(open(path));
    auto* rich = qobject_cast<zun_app::RichEditorWidget*>(current());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("first: note}"));

    zun_app::plugin_manager().set_enabled("org.zun.test.open_road", false);
    EXPECT_EQ(zun_app::rich_plugin_codec_for(g_road, QStringLiteral("rtf")), nullptr);
    fresh();
    ASSERT_TRUE(open(path));
    rich = qobject_cast<zun_app::RichEditorWidget*>(current());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("second: note}")) << "the plug-in still switched on reads it";
}

TEST_F(OpenRoadTest, TheJournalNamesAnOpenedFileForFiveSecondsOnly) {
    const QString first = write("first.txt", "1\n");
    ASSERT_TRUE(open(first));
    EXPECT_EQ(pending(), QStringList{first});
    // The end of the road and its strip does not cancel the clearing.
    at.reset();
    QTest::qWait(zun_app::kOpenMarkerHoldMs / 2);
    const QString second = write("second.txt", "2\n");
    fresh();
    ASSERT_TRUE(open(second));
    EXPECT_EQ(pending(), (QStringList{first, second}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pending().contains(first); }, 30000));
    EXPECT_EQ(pending(), QStringList{second}) << "the first timer leaves the later entry alone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending().isEmpty(); }, 30000));

    // A restored tab made current again is journalled anew.
    road().give_open_marker_to(current());
    EXPECT_EQ(pending(), QStringList{second});
    at->host.set_current_index(at->host.insert_tab(-1, new UntitledTab, QStringLiteral("[Untitled]"), QString()));
    road().give_open_marker_to(current());
    EXPECT_EQ(pending(), QStringList{second}) << "an untitled tab has no file to journal";
}

TEST_F(OpenRoadTest, TheBannerGoesOnceATabShowsItsFile) {
    zun_app::QuarantineNotices& notices = at->notices;
    const QString crashed = write("Crash.txt", "x\n");
    notices.show_quarantine_notice(crashed);
    ASSERT_TRUE(at->banner->showing());
    EXPECT_EQ(at->banner->text(), QStringLiteral("Crash.txt not opened: the app crashed on it"));

    at->host.insert_tab(-1, new UntitledTab, QStringLiteral("[Untitled]"), QString());
    notices.retract_stale_notice();
    EXPECT_TRUE(at->banner->showing()) << "an untitled tab never retracts it";
    ASSERT_TRUE(open(write("crash.txt", "other file\n")));
    notices.retract_stale_notice();
    EXPECT_TRUE(at->banner->showing()) << "letter case counts here";
    ASSERT_TRUE(open(qpath(scratch.path()) + QStringLiteral("//Crash.txt")));
    notices.retract_stale_notice();
    EXPECT_FALSE(at->banner->showing());

    // A recovery record gets no notice; several files share one.
    notices.show_quarantine_notice(QStringLiteral("/data/recovery/0b3e.zunrec"));
    EXPECT_FALSE(at->banner->showing());
    EXPECT_EQ(notices.notice_path(), crashed);
    notices.show_quarantine_notice(QStringList{QStringLiteral("/a/one.txt"), QStringLiteral("/r/x.zunrec"), QStringLiteral("/b/two.md")});
    EXPECT_EQ(at->banner->text(), QStringLiteral("one.txt, two.md not opened: the app crashed on one of them"));
    EXPECT_EQ(notices.notice_path(), QStringLiteral("/a/one.txt"));
    notices.show_held_recovery(QStringLiteral("Заметка"), QStringLiteral("/data/recovery/77.zunrec"));
    EXPECT_EQ(notices.notice_path(), QStringLiteral("/data/recovery/77.zunrec"));
    EXPECT_TRUE(at->banner->showing());
}

TEST_F(OpenRoadTest, TheQtQuestionDefaultsToCancelAndShowsTheNameLiterally) {
    struct Seen {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        bool cancel_is_default = false;
        bool answered = false;
    } seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || seen.answered) return;
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.cancel_is_default = box->defaultButton() == box->button(QMessageBox::Cancel);
        seen.answered = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(20);
    const WindowPrompts dialogs = WindowPrompts::dialogs();
    EXPECT_FALSE(dialogs.ask_open(at->host.window(), QStringLiteral("Open"), QStringLiteral("<b>x</b>.txt looks like a binary file.")))
        << "Enter takes the default, Cancel";
    EXPECT_TRUE(seen.answered);
    EXPECT_TRUE(seen.cancel_is_default);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, QStringLiteral("<b>x</b>.txt looks like a binary file."));
}

}  // namespace
