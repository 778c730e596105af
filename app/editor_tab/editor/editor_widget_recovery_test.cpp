// Crash recovery of the text tab: what a capture answers in each state, and
// restoring records over an unchanged file, a file edited elsewhere, a
// deleted or missing file and unusable records, with the banner's answers.
#include "app/editor_tab/editor/editor_widget.h"

#include <QLabel>
#include <QStringList>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings_themes/widgets/recovery_banner.h"
#include "app/text_view/editing/edit_controller.h"
#include "editor/patch/text_patch.h"
#include "editor/plugins/plugin_manager.h"
#include "gate.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using zun_app::EditorWidget;
using zun_app::RecoveryCapture;
namespace fs = std::filesystem;

std::string text_of(const EditorWidget& tab) {
    const editor::PieceTable& table = tab.document()->table;
    return table.substr(0, table.size());
}

editor::recovery::Record record_of(const RecoveryCapture& capture) { return zun_app::to_record(capture); }

std::vector<editor::patch::Hunk> hunks_of(const RecoveryCapture& capture) {
    auto hunks = editor::patch::decode(capture.payload);
    return hunks ? *hunks : std::vector<editor::patch::Hunk>{};
}

const std::string kPoem =
    "Мороз и солнце; день чудесный!\r\n"
    "مرحبا بالعالم\r\n"
    "雪が降る 🙂\r\n"
    "Line four\r\n";

class EditorRecoveryTest : public ::testing::Test {
protected:
    std::unique_ptr<EditorWidget> make_tab() {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        QObject::connect(tab.get(), &EditorWidget::statusMessage, [this](const QString& m) { messages_ << m; });
        QObject::connect(tab.get(), &EditorWidget::recoveryDiscarded, [this] { ++discarded_; });
        QObject::connect(tab.get(), &EditorWidget::openBesideRequested, [this](const QString& text, const QString& t) {
            beside_text_ = text.toStdString();
            beside_title_ = t;
        });
        return tab;
    }
    std::unique_ptr<EditorWidget> loaded_tab(const fs::path& path) {
        auto tab = make_tab();
        EXPECT_TRUE(tab->load_file(path));
        EXPECT_TRUE(zun_test::wait_until([&] { return !tab->base_pending(); }, 10000));
        return tab;
    }
    QString banner_text(EditorWidget& tab) {
        QStringList texts;
        for (auto* label : tab.recovery_banner()->findChildren<QLabel*>()) texts << label->text();
        return texts.join(' ');
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
    QStringList messages_;
    int discarded_ = 0;
    std::string beside_text_;
    QString beside_title_;
};

TEST_F(EditorRecoveryTest, CaptureStatusesByState) {
    const fs::path path = dir_.write("poem.txt", kPoem);
    {  // clean
        auto tab = loaded_tab(path);
        EXPECT_EQ(tab->capture_recovery().status, RecoveryCapture::kNothingToKeep);
    }
    {  // untitled and empty; untitled with text
        auto tab = make_tab();
        EXPECT_EQ(tab->capture_recovery().status, RecoveryCapture::kNothingToKeep);
        tab->title = "Notes";
        tab->document()->insert(0, "שלום 🙂", 0);
        const RecoveryCapture c = tab->capture_recovery();
        EXPECT_EQ(c.status, RecoveryCapture::kReady);
        EXPECT_FALSE(c.base.has_value());
        EXPECT_EQ(c.title, "Notes");
        ASSERT_EQ(hunks_of(c).size(), 1u);
        EXPECT_EQ(hunks_of(c)[0].inserted, "שלום 🙂");
    }
    {  // right after a load, the base job still running
        zun_test::Gate door;
        auto tab = make_tab();
        tab->set_fingerprint_job([&door](const fs::path& p) {
            door.wait();
            return editor::recovery::fingerprint_of(p);
        });
        ASSERT_TRUE(tab->load_file(path));
        tab->document()->insert(0, "X", 0);
        EXPECT_EQ(tab->capture_recovery().status, RecoveryCapture::kNotYet);
        const RecoveryCapture without = tab->capture_recovery_without_base();
        EXPECT_EQ(without.status, RecoveryCapture::kReady);
        EXPECT_FALSE(without.base.has_value());
        ASSERT_EQ(hunks_of(without).size(), 1u);
        EXPECT_EQ(hunks_of(without)[0].inserted, text_of(*tab));
        // The wait gives up at its deadline, then takes the result at once.
        tab->wait_for_recovery_base(20);
        EXPECT_TRUE(tab->base_pending());
        door.open();
        tab->wait_for_recovery_base(10000);
        EXPECT_FALSE(tab->base_pending());
        EXPECT_TRUE(tab->base().has_value());
        const RecoveryCapture with = tab->capture_recovery();
        EXPECT_EQ(with.status, RecoveryCapture::kReady);
        EXPECT_EQ(with.base, tab->base());
    }
    {  // line endings changed only
        auto tab = loaded_tab(path);
        ASSERT_TRUE(tab->document()->set_eol(editor::EolKind::Lf));
        const RecoveryCapture c = tab->capture_recovery();
        EXPECT_EQ(c.status, RecoveryCapture::kReady);
        EXPECT_TRUE(hunks_of(c).empty());
        EXPECT_EQ(c.eol, static_cast<uint8_t>(editor::EolKind::Lf));
    }
    {  // pending decision
        auto tab = make_tab();
        tab->fail_recovery();
        EXPECT_EQ(tab->capture_recovery().status, RecoveryCapture::kNotYet);
    }
}

// Changes no record can hold leave the tab unprotected (closing asks about
// it; the session names no record for it), told once, until they are gone.
TEST_F(EditorRecoveryTest, ChangesOverTheCapAreUnprotectedAndToldOnce) {
    auto tab = make_tab();
    EXPECT_TRUE(tab->can_recover());
    tab->document()->insert(0, std::string(EditorWidget::kRecoveryCapBytes + 1, 'a'), 0);
    EXPECT_EQ(tab->capture_recovery().status, RecoveryCapture::kTooLarge);
    EXPECT_EQ(tab->capture_recovery().status, RecoveryCapture::kTooLarge);
    EXPECT_EQ(messages_.count("Unsaved changes are too large for crash recovery"), 1);
    EXPECT_FALSE(tab->can_recover());
    tab->document()->erase(0, EditorWidget::kRecoveryCapBytes - 10, 0);
    EXPECT_EQ(tab->capture_recovery().status, RecoveryCapture::kReady);
    EXPECT_TRUE(tab->can_recover());
}

TEST_F(EditorRecoveryTest, RestoreOverTheUnchangedFileIsSilentAndOneUndo) {
    std::string poems;
    for (int i = 0; i < 10; ++i) poems += kPoem;
    const fs::path path = dir_.write("poem.txt", poems);
    RecoveryCapture capture;
    std::string edited;
    {
        auto tab = loaded_tab(path);
        tab->document()->insert(0, "Первая ", 0);
        tab->document()->erase(text_of(*tab).find("Line", text_of(*tab).size() / 2), 4, 0);
        tab->document()->insert(text_of(*tab).size(), "конец", 0);
        edited = text_of(*tab);
        capture = tab->capture_recovery();
        ASSERT_EQ(capture.status, RecoveryCapture::kReady);
        ASSERT_TRUE(capture.base.has_value());
        EXPECT_EQ(hunks_of(capture).size(), 3u);
    }
    const std::string disk = text_of(*loaded_tab(path));
    auto tab = make_tab();
    EXPECT_EQ(tab->restore_recovery(record_of(capture), std::nullopt), EditorWidget::kRestored);
    EXPECT_EQ(text_of(*tab), edited);
    EXPECT_TRUE(tab->is_dirty());
    EXPECT_FALSE(tab->is_read_only());
    EXPECT_FALSE(tab->recovery_decision_pending());
    tab->undo();
    EXPECT_EQ(text_of(*tab), disk);
    EXPECT_FALSE(tab->is_dirty());
}

TEST_F(EditorRecoveryTest, FileEditedElsewhereOffersApplyAndOpenBeside) {
    const fs::path path = dir_.write("poem.txt", kPoem);
    RecoveryCapture capture;
    {
        auto tab = loaded_tab(path);
        tab->document()->insert(0, "Новое: ", 0);
        capture = tab->capture_recovery();
    }
    ScratchDir::write_to(path, kPoem + "added elsewhere\r\n");
    for (const bool beside : {false, true}) {
        auto tab = make_tab();
        ASSERT_EQ(tab->restore_recovery(record_of(capture), std::nullopt), EditorWidget::kRestoreConflict);
        EXPECT_TRUE(tab->is_read_only());
        EXPECT_TRUE(tab->is_dirty());
        EXPECT_TRUE(banner_text(*tab).contains("poem.txt changed on disk since the last session"));
        EXPECT_FALSE(tab->save());
        EXPECT_TRUE(tab->last_save_cancelled());
        EXPECT_TRUE(messages_.contains("Answer the recovery banner before saving"));
        const std::string disk = text_of(*tab);
        if (beside) {
            emit tab->recovery_banner()->besideRequested();
            EXPECT_EQ(beside_title_, "poem.txt (recovered)");
            EXPECT_EQ(beside_text_, "Новое: " + disk);
            EXPECT_EQ(text_of(*tab), disk);
            EXPECT_EQ(discarded_, 1);
        } else {
            emit tab->recovery_banner()->applyRequested();
            EXPECT_EQ(text_of(*tab), "Новое: " + disk);
            EXPECT_EQ(discarded_, 0);
        }
        EXPECT_FALSE(tab->recovery_decision_pending());
        EXPECT_FALSE(tab->is_read_only());
    }
}

// Open beside lets the banner's record go only once the new tab's record is
// on disk, and is refused for a text too large for any record.
TEST_F(EditorRecoveryTest, OpenBesideKeepsTheChoiceUntilTheTextIsSafeElsewhere) {
    struct Case {
        const char* name;
        std::string typed;
        std::optional<bool> kept;  // what the opener answers
        bool opened;
        bool ends;
    };
    const Case cases[] = {
        {"kept", "Новое: ", true, true, true},
        {"nobody answers", "שלום ", std::nullopt, true, true},
        {"its record could not be written", "新しい 🙂 ", false, true, false},
        {"too large for a record", "Большое: ", true, false, false},
    };
    const auto grow = [](editor::recovery::Record& record) {  // the hunk's text past the cap
        std::vector<editor::patch::Hunk> hunks = *editor::patch::decode(record.payload);
        hunks.front().inserted.append(EditorWidget::kRecoveryCapBytes, 'z');
        record.payload = editor::patch::encode(hunks);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_.write("poem.txt", kPoem);
        editor::recovery::Record record;
        {
            auto tab = loaded_tab(path);
            tab->document()->insert(0, c.typed, 0);
            record = record_of(tab->capture_recovery());
        }
        if (!c.opened) grow(record);
        ScratchDir::write_to(path, kPoem + "added elsewhere\r\n");
        auto tab = make_tab();
        ASSERT_EQ(tab->restore_recovery(record, std::nullopt), EditorWidget::kRestoreConflict);
        beside_text_.clear();
        discarded_ = 0;
        messages_.clear();
        QMetaObject::Connection answer;
        if (c.kept) {
            answer = QObject::connect(tab.get(), &EditorWidget::openBesideRequested,
                                      [&tab, &c] { tab->note_beside_kept(*c.kept); });
        }
        emit tab->recovery_banner()->besideRequested();
        QObject::disconnect(answer);
        EXPECT_EQ(!beside_text_.empty(), c.opened);
        EXPECT_EQ(tab->recovery_decision_pending(), !c.ends);
        EXPECT_EQ(discarded_, c.ends ? 1 : 0) << "the source record went";
        if (!c.ends) {
            ASSERT_FALSE(messages_.isEmpty());
            EXPECT_TRUE(tab->recovery_banner()->isVisibleTo(tab.get()));
        }
    }
}

TEST_F(EditorRecoveryTest, OneOfThreeHunksNoLongerFitting) {
    std::string base;
    for (int i = 0; i < 60; ++i) base += "строка " + std::to_string(i) + " — ligne\n";
    const fs::path path = dir_.write("lines.txt", base);
    RecoveryCapture capture;
    {
        auto tab = loaded_tab(path);
        for (const char* mark : {"строка 50 ", "строка 30 ", "строка 5 "})
            tab->document()->insert(text_of(*tab).find(mark), "+", 0);
        capture = tab->capture_recovery();
        ASSERT_EQ(hunks_of(capture).size(), 3u);
    }
    std::string changed = base;
    changed.replace(changed.find("строка 30 "), 22, "rewritten");
    ScratchDir::write_to(path, changed);
    auto tab = make_tab();
    EXPECT_EQ(tab->restore_recovery(record_of(capture), std::nullopt), EditorWidget::kRestoreNotApplicable);
    EXPECT_TRUE(banner_text(*tab).contains("1 of 3"));
    EXPECT_EQ(text_of(*tab), changed);
    emit tab->recovery_banner()->applyRequested();
    EXPECT_TRUE(tab->recovery_decision_pending());
    emit tab->recovery_banner()->discardRequested();
    EXPECT_FALSE(tab->recovery_decision_pending());
    EXPECT_EQ(discarded_, 1);
}

TEST_F(EditorRecoveryTest, DeletedAndMissingFiles) {
    const fs::path path = dir_.write("gone.txt", kPoem);
    RecoveryCapture with_base;
    RecoveryCapture whole;
    {
        auto tab = loaded_tab(path);
        tab->document()->insert(0, "¡Hola! ", 0);
        with_base = tab->capture_recovery();
        whole = tab->capture_recovery_without_base();
    }
    fs::remove(path);
    {
        auto tab = make_tab();
        EXPECT_EQ(tab->restore_recovery(record_of(with_base), std::nullopt), EditorWidget::kRestoreBaseMissing);
        EXPECT_EQ(tab->current_path(), path);
        EXPECT_EQ(text_of(*tab), "");
        EXPECT_TRUE(tab->recovery_decision_pending());
        EXPECT_TRUE(banner_text(*tab).contains("gone.txt was deleted"));
    }
    auto tab = make_tab();
    EXPECT_EQ(tab->restore_recovery(record_of(whole), std::nullopt), EditorWidget::kRestoreFileMissing);
    EXPECT_TRUE(banner_text(*tab).contains("gone.txt does not exist"));
    emit tab->recovery_banner()->applyRequested();
    EXPECT_FALSE(tab->recovery_decision_pending());
    ASSERT_TRUE(tab->save());
    std::string expected = "¡Hola! " + kPoem;
    EXPECT_EQ(ScratchDir::read(path), expected);
}

TEST_F(EditorRecoveryTest, UnusableRecordsFail) {
    const fs::path path = dir_.write("ok.txt", "text\n");
    editor::recovery::Record good;
    good.kind = "text";
    good.path = path.string();
    good.payload = editor::patch::encode(std::vector<editor::patch::Hunk>{});
    std::vector<editor::recovery::Record> records(4, good);
    records[0].kind = "plugin:rich";
    records[1].payload = "ZPH1garbage";
    records[2].path.clear();
    records[2].base = editor::recovery::Fingerprint{1, 2, 3};
    records[3].path = dir_.path().string();
    for (const auto& record : records) {
        auto tab = make_tab();
        EXPECT_EQ(tab->restore_recovery(record, std::nullopt), EditorWidget::kRestoreFailed) << record.kind;
        EXPECT_TRUE(tab->recovery_decision_pending());
        EXPECT_TRUE(tab->is_read_only());
        EXPECT_TRUE(banner_text(*tab).contains("could not be restored"));
    }
}

}  // namespace
