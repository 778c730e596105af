// Crash recovery of the rich-document tab against the line-document fixture,
// whose patches name the lines they replace: a capture becomes a record, and
// the record restored into a fresh tab applies at once, waits behind the
// banner for Apply or Discard, does not fit, finds its file gone, or cannot
// be used; while the banner waits, nothing is saved or replaced.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/editor_tab/find/find_bar.h"
#include "app/settings_themes/widgets/recovery_banner.h"
#include "editor/recovery/recovery_record.h"
#include "rich_tab_test_support.h"

namespace {

using zun_app::RecoveryCapture;
using zun_app::RichEditorWidget;
using zun_test::book_plugins;

constexpr int kWaitMs = 30000;

// Six lines in several scripts; the edit goes into the fourth.
const std::string kLines =
    "Первая строка\nשלום עולם second\n漢字かな third 😀\nfourth line\nfifth مرحبا\nsixth and last\n";

struct LinePlugins {
    ScratchDir dir;
    editor::PluginManager manager;
    std::unique_ptr<zun_app::PluginRichCodec> lines, plain_reader;

    LinePlugins() {
        std::filesystem::create_directory(dir.path("plugins"));
        lines = std::make_unique<zun_app::PluginRichCodec>(
            manager.load_one(stage_plugin(dir.path("plugins"), ZUN_FIXTURE_RICH_LINES_PLUGIN)),
            QStringLiteral("lines"));
        plain_reader = std::make_unique<zun_app::PluginRichCodec>(
            manager.load_one(stage_plugin(dir.path("plugins"), ZUN_FIXTURE_RICH_READER_PLUGIN)),
            QStringLiteral("rtf"));
    }
};

LinePlugins& line_plugins() {
    static LinePlugins* plugins = new LinePlugins;
    return *plugins;
}

class RichRecoveryTest : public ::testing::Test {
public:
    std::unique_ptr<RichEditorWidget> make_tab(const zun_app::PluginRichCodec* codec) {
        auto rich = std::make_unique<RichEditorWidget>(codec, line_plugins().manager);
        rich->resize(900, 700);
        rich->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(rich.get()));
        return rich;
    }
    // A tab over the file, edited by typing at the start of its fourth line.
    std::unique_ptr<RichEditorWidget> edited_tab() {
        auto rich = make_tab(line_plugins().lines.get());
        EXPECT_TRUE(rich->load_file(file));
        zun_app::PaperTextEdit* paper = zun_test::paper_of(*rich);
        paper->setFocus();
        QTextCursor cursor(rich->document()->findBlockByNumber(3));
        paper->setTextCursor(cursor);
        zun_test::type_into(paper, QStringLiteral("правка ✍ "));
        return rich;
    }
    static zun_app::RecoveryBanner* banner_of(const RichEditorWidget& tab) { return tab.recovery_banner(); }
    static QWidget* toolbar_of(const RichEditorWidget& tab) {
        return tab.findChild<QWidget*>(QStringLiteral("docToolbar"));
    }
    // Rewrites a line of the file with a later modification time.
    void rewrite_line(int line, const std::string& text) {
        std::string content;
        std::string rest = kLines;
        for (int i = 0; !rest.empty(); ++i) {
            const size_t end = rest.find('\n');
            content += (i == line ? text : rest.substr(0, end)) + "\n";
            rest.erase(0, end + 1);
        }
        ScratchDir::write_to(file, content);
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    }

    ScratchDir scratch;
    std::filesystem::path file = scratch.write("заметки.lines", kLines);
};

TEST_F(RichRecoveryTest, CapturesAPatchOfTheEditsAgainstTheBase) {
    auto rich = make_tab(line_plugins().lines.get());
    ASSERT_TRUE(rich->load_file(file));
    EXPECT_TRUE(rich->can_recover());
    EXPECT_EQ(rich->capture_recovery().status, RecoveryCapture::kNothingToKeep) << "unmodified";
    rich.reset();

    rich = edited_tab();
    const RecoveryCapture capture = rich->capture_recovery();
    ASSERT_EQ(capture.status, RecoveryCapture::kReady);
    EXPECT_EQ(capture.kind, "plugin:org.zun.test.rich_lines");
    ASSERT_TRUE(capture.base.has_value());
    EXPECT_EQ(capture.base, rich->base_fingerprint());
    EXPECT_EQ(capture.base->size, kLines.size());
    EXPECT_EQ(capture.path, file.string());
    EXPECT_NE(capture.payload.find("правка ✍ fourth line"), std::string::npos) << capture.payload;
    EXPECT_EQ(capture.payload.find("sixth"), std::string::npos) << "only the edited lines and their context";

    // A format without the channel never captures.
    auto plain = make_tab(line_plugins().plain_reader.get());
    ASSERT_TRUE(plain->load_file(scratch.write("другой.rtf", "plain text")));
    zun_test::type_into(zun_test::paper_of(*plain), QStringLiteral("x"));
    EXPECT_FALSE(plain->can_recover());
    EXPECT_EQ(plain->capture_recovery().status, RecoveryCapture::kNothingNow);
}

TEST_F(RichRecoveryTest, NothingIsCapturedWhileABookArrives) {
    auto rich = std::make_unique<RichEditorWidget>(book_plugins().rtf.get(), book_plugins().manager);
    rich->show();
    ASSERT_TRUE(rich->load_file(scratch.write("книга.rtf", QByteArray(zun_test::chaptered_book(60, "глава")).toStdString())));
    ASSERT_TRUE(rich->loading());
    EXPECT_EQ(rich->capture_recovery().status, RecoveryCapture::kNothingNow);
    QTRY_VERIFY_WITH_TIMEOUT(!rich->loading(), kWaitMs);
    EXPECT_EQ(rich->capture_recovery().status, RecoveryCapture::kNothingToKeep);
}

// Every outcome of restoring a record into a fresh tab, and what Apply and
// Discard leave.
TEST_F(RichRecoveryTest, RestoreOutcomes) {
    struct Case {
        const char* name;
        std::function<void(RichRecoveryTest&, editor::recovery::Record&)> change;
        int outcome;
        bool apply_offered;
        const char* banner_says;  // a part of the banner's text; null: no banner
        const char* applied_line;  // the fourth line after Apply
        const char* discarded_start;  // the document's start after Discard
    };
    const Case cases[] = {
        {"unchanged file", [](RichRecoveryTest&, editor::recovery::Record&) {}, RichEditorWidget::kRestoreApplied,
         false, nullptr, "правка ✍ fourth line", nullptr},
        {"changed outside the edits",
         [](RichRecoveryTest& t, editor::recovery::Record&) { t.rewrite_line(0, "Первая строка, изменена"); },
         RichEditorWidget::kRestoreConflict, true, "заметки.lines", "правка ✍ fourth line",
         "Первая строка, изменена"},
        {"changed where the edits were",
         [](RichRecoveryTest& t, editor::recovery::Record&) { t.rewrite_line(3, "fourth line, rewritten"); },
         RichEditorWidget::kRestoreNotFitting, false, "not fitting: 1", nullptr, "Первая строка\n"},
        {"file deleted", [](RichRecoveryTest& t, editor::recovery::Record&) { std::filesystem::remove(t.file); },
         RichEditorWidget::kRestoreBaseMissing, false, "was deleted", nullptr, ""},
        {"record of another plug-in",
         [](RichRecoveryTest&, editor::recovery::Record& r) { r.kind = "plugin:org.zun.test.book_rtf"; },
         RichEditorWidget::kRestoreFailed, false, "", nullptr, ""},
        {"folder at the path",
         [](RichRecoveryTest& t, editor::recovery::Record&) {
             std::filesystem::remove(t.file);
             std::filesystem::create_directory(t.file);
         },
         RichEditorWidget::kRestoreFailed, false, "", nullptr, ""},
        {"corrupt patch", [](RichRecoveryTest&, editor::recovery::Record& r) { r.payload = "LINES1\n@ x\n"; },
         RichEditorWidget::kRestoreFailed, false, "", nullptr, "Первая строка\n"},
    };
    for (const Case& c : cases) {
        for (const bool apply : {false, true}) {
            if (apply && !c.apply_offered) continue;
            SCOPED_TRACE(std::string(c.name) + (apply ? ", Apply" : ", Discard"));
            std::filesystem::remove_all(file);
            ScratchDir::write_to(file, kLines);
            editor::recovery::Record record;
            {
                auto edited = edited_tab();
                record = zun_app::to_record(edited->capture_recovery());
            }
            c.change(*this, record);
            const std::string on_disk = std::filesystem::is_regular_file(file) ? ScratchDir::read(file) : "";

            auto rich = make_tab(line_plugins().lines.get());
            ASSERT_EQ(rich->restore_recovery(record), c.outcome);
            zun_app::RecoveryBanner* banner = banner_of(*rich);
            if (c.banner_says == nullptr) {
                EXPECT_TRUE(banner->isHidden());
                EXPECT_FALSE(rich->recovery_decision_pending());
                EXPECT_TRUE(rich->is_dirty());
                EXPECT_EQ(rich->document()->findBlockByNumber(3).text(), QString::fromUtf8(c.applied_line));
                EXPECT_FALSE(zun_test::paper_of(*rich)->isReadOnly());
                continue;
            }
            EXPECT_FALSE(banner->isHidden());
            EXPECT_TRUE(banner->beside_button()->isHidden()) << "no banner offers Open beside";
            EXPECT_TRUE(banner->label()->text().contains(QString::fromUtf8(c.banner_says)))
                << banner->label()->text().toStdString();
            EXPECT_EQ(banner->apply_button()->isHidden(), !c.apply_offered);

            // While the decision waits.
            EXPECT_TRUE(rich->recovery_decision_pending());
            EXPECT_TRUE(rich->is_dirty());
            EXPECT_TRUE(zun_test::paper_of(*rich)->isReadOnly());
            EXPECT_FALSE(toolbar_of(*rich)->isEnabled());
            // A record that could not be used leaves a tab without a file,
            // which captures nothing; either way the record stays.
            EXPECT_EQ(rich->capture_recovery().status,
                      rich->path_empty() ? RecoveryCapture::kNothingNow : RecoveryCapture::kNotYet);
            const QString shown = rich->document()->toPlainText();
            QSignalSpy messages(rich.get(), &RichEditorWidget::statusMessage);
            const std::filesystem::path elsewhere = scratch.path("другое.lines");
            EXPECT_FALSE(rich->path_empty() ? rich->save_as(elsewhere) : rich->save());
            EXPECT_FALSE(std::filesystem::exists(elsewhere));
            EXPECT_TRUE(rich->last_save_cancelled());
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Answer the recovery banner before saving"));
            rich->show_replace();
            for (QLineEdit* field : rich->find_bar()->findChildren<QLineEdit*>())
                field->setText(QStringLiteral("line"));
            rich->rich_replace_one();
            rich->rich_replace_all();
            EXPECT_EQ(rich->document()->toPlainText(), shown) << "nothing is replaced";
            rich->hide_find_bar();
            if (std::filesystem::is_regular_file(file)) {
                EXPECT_EQ(ScratchDir::read(file), on_disk);
            }

            QSignalSpy discarded(rich.get(), &RichEditorWidget::recoveryDiscarded);
            if (apply) {
                banner->apply_button()->click();
                EXPECT_TRUE(banner->isHidden());
                EXPECT_FALSE(rich->recovery_decision_pending());
                EXPECT_TRUE(rich->is_dirty());
                EXPECT_EQ(rich->document()->findBlockByNumber(3).text(), QString::fromUtf8(c.applied_line));
                EXPECT_TRUE(rich->document()->toPlainText().startsWith(QString::fromUtf8(c.discarded_start)))
                    << "the change on disk stays";
                EXPECT_EQ(discarded.count(), 0);
            } else {
                banner->discard_button()->click();
                EXPECT_TRUE(banner->isHidden());
                EXPECT_FALSE(rich->recovery_decision_pending());
                EXPECT_EQ(discarded.count(), 1);
                EXPECT_TRUE((rich->document()->toPlainText() + "\n").startsWith(QString::fromUtf8(c.discarded_start)))
                    << rich->document()->toPlainText().toStdString();
                EXPECT_FALSE(rich->is_dirty());
                if (c.outcome == RichEditorWidget::kRestoreBaseMissing) {
                    EXPECT_EQ(rich->current_path(), file) << "the tab names the missing file";
                    EXPECT_TRUE(rich->document()->isEmpty());
                }
            }
            EXPECT_FALSE(zun_test::paper_of(*rich)->isReadOnly());
            EXPECT_TRUE(toolbar_of(*rich)->isEnabled());
        }
    }
}

TEST_F(RichRecoveryTest, AfterApplyTheNextCaptureAndSaveWriteTheEdits) {
    editor::recovery::Record record;
    {
        auto edited = edited_tab();
        record = zun_app::to_record(edited->capture_recovery());
    }
    rewrite_line(5, "sixth, changed meanwhile");
    auto rich = make_tab(line_plugins().lines.get());
    ASSERT_EQ(rich->restore_recovery(record), RichEditorWidget::kRestoreConflict);
    rich->recovery_banner()->apply_button()->click();
    const RecoveryCapture again = rich->capture_recovery();
    ASSERT_EQ(again.status, RecoveryCapture::kReady);
    EXPECT_EQ(again.base, rich->base_fingerprint()) << "against the file as it is now";
    ASSERT_TRUE(rich->save());
    EXPECT_EQ(ScratchDir::read(file), "Первая строка\nשלום עולם second\n漢字かな third 😀\nправка ✍ fourth line\n"
                                      "fifth مرحبا\nsixth, changed meanwhile\n");
    EXPECT_FALSE(rich->is_dirty());
}

// After Save As into a format without the channel, the tab stores no patch
// of the old plug-in against the new file, and says so once.
TEST_F(RichRecoveryTest, SaveAsToAFormatWithoutTheChannelTurnsRecoveryOff) {
    auto rich = edited_tab();
    QSignalSpy messages(rich.get(), &RichEditorWidget::statusMessage);
    ASSERT_TRUE(rich->save_as(scratch.path("заметки.txt")));
    EXPECT_FALSE(rich->can_recover());
    EXPECT_EQ(rich->capture_recovery().status, RecoveryCapture::kNothingToKeep) << "the old record goes";
    zun_test::type_into(zun_test::paper_of(*rich), QStringLiteral("ещё"));
    EXPECT_EQ(rich->capture_recovery().status, RecoveryCapture::kNothingNow);
    ASSERT_TRUE(rich->save_as(scratch.path("копия.txt")));
    int told = 0;
    for (const QList<QVariant>& message : messages)
        told += message.at(0).toString() == QStringLiteral("Crash recovery is off for this document");
    EXPECT_EQ(told, 1);
}

}  // namespace
