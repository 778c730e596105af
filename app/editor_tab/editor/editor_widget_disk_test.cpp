// The text tab and its file on disk: its own saves cause nothing, small clean
// files reload silently on their caret's line, dirty and mapped files raise
// the banner, a mapped file changed in place freezes the tab, deleted files
// are watched through their folder, tabs on one file share its watch, and
// the big-file banner's text.
#include "app/editor_tab/editor/editor_widget.h"

#include <QFileSystemWatcher>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/help/help_context.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "app/settings_themes/widgets/external_change_banner.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using zun_app::EditorWidget;
using zun_app::ExternalChangeBanner;
namespace fs = std::filesystem;

constexpr int kWatchWaitMs = 10000;  // generous: inotify on a loaded machine

std::string numbered_lines(int count, const std::string& tag) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += tag + " строка " + std::to_string(i) + " 🙂\n";
    return text;
}

std::string text_of(const EditorWidget& tab) {
    const editor::PieceTable& table = tab.document()->table;
    return table.substr(0, table.size());
}

// Replaces a file as other programs do: a new file renamed over it.
void replace_file(const fs::path& path, const std::string& bytes) {
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::rename(temporary, path);
}

// Writes into the same inode at `offset` and moves its time on.
void write_in_place(const fs::path& path, uint64_t offset, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::futimens(fd, times);
    ::close(fd);
}

class EditorDiskTest : public ::testing::Test {
protected:
    std::unique_ptr<EditorWidget> make_tab() {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        tab->show();
        QObject::connect(tab.get(), &EditorWidget::statusMessage, [this](const QString& m) { messages_ << m; });
        return tab;
    }

    static ExternalChangeBanner* banner(const EditorWidget& tab) {
        return tab.findChild<ExternalChangeBanner*>();
    }

    bool wait_for_message(const QString& text) {
        return zun_test::wait_until([&] { return messages_.contains(text); }, kWatchWaitMs);
    }

    // Lets notifications that might come arrive.
    static void settle() { zun_test::wait_until([] { return false; }, 400); }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
    QStringList messages_;
};

TEST_F(EditorDiskTest, TheTabsOwnSaveCausesNothing) {
    const fs::path path = dir_.write("own.txt", numbered_lines(50, "own"));
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->edit_controller()->type_text(QStringLiteral("edit "));
    ASSERT_TRUE(tab->save());
    const std::string saved = text_of(*tab);
    settle();
    EXPECT_FALSE(tab->external_change_pending());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    EXPECT_EQ(text_of(*tab), saved);
    EXPECT_EQ(tab->file_watcher()->files().size(), 1);
}

TEST_F(EditorDiskTest, ACleanFileChangedElsewhereReloadsOnItsCaretLine) {
    const std::string first = numbered_lines(36000, "first");  // about 1 MiB
    ASSERT_GT(first.size(), uint64_t{1} << 20);
    const fs::path path = dir_.write("clean.txt", first);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->jump_to_line(1234);
    ASSERT_EQ(tab->cursor_line_col().first, 1235);

    replace_file(path, numbered_lines(36000, "second"));
    ASSERT_TRUE(wait_for_message("File reloaded (changed on disk)"));
    EXPECT_EQ(text_of(*tab), numbered_lines(36000, "second"));
    EXPECT_EQ(tab->cursor_line_col(), std::make_pair(1235, 1));
    EXPECT_FALSE(tab->external_change_pending());

    // Shorter now: the caret goes to the last line.
    messages_.clear();
    replace_file(path, numbered_lines(10, "third"));
    ASSERT_TRUE(wait_for_message("File reloaded (changed on disk)"));
    EXPECT_EQ(text_of(*tab), numbered_lines(10, "third"));
    EXPECT_EQ(tab->cursor_line_col().first, static_cast<int>(tab->line_count()));
}

// Another program rewrites the file while the tab reads it (truncated
// first, its text written after): the write after the read is seen, though
// no notification of it may reach the tab, and the tab ends on the new text.
TEST_F(EditorDiskTest, AWriteDuringTheReadIsTakenInAfterwards) {
    const fs::path path = dir_.write("racing.txt", "old text\r\n");
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    const std::string later = "new text from elsewhere — новый, שלום 🙂\n";
    bool written = false;
    tab->set_load_probe([&] {
        if (written) return;
        written = true;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << later;
    });
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);  // the other program's first step
    }
    ASSERT_TRUE(wait_for_message("File reloaded (changed on disk)"));
    ASSERT_TRUE(zun_test::wait_until([&] { return text_of(*tab) == later; }, kWatchWaitMs)) << text_of(*tab);
    EXPECT_FALSE(tab->external_change_pending());
    tab->set_load_probe({});
}

TEST_F(EditorDiskTest, ADirtyFileShowsTheBannerAgainForEachChange) {
    const fs::path path = dir_.write("dirty.txt", "base text\n");
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->edit_controller()->type_text(QStringLiteral("mine "));
    int detected = 0;
    QObject::connect(tab.get(), &EditorWidget::externalChangeDetected, [&] { ++detected; });

    replace_file(path, "theirs\n");
    ASSERT_TRUE(zun_test::wait_until([&] { return detected > 0; }, kWatchWaitMs));
    ExternalChangeBanner* bar = banner(*tab);
    EXPECT_TRUE(tab->external_change_pending());
    EXPECT_EQ(bar->label()->text(), "dirty.txt changed on disk");
    EXPECT_TRUE(bar->reload_button()->isVisibleTo(bar));
    EXPECT_TRUE(bar->keep_button()->isVisibleTo(bar));

    bar->keep_button()->click();
    EXPECT_FALSE(tab->external_change_pending());
    EXPECT_EQ(text_of(*tab), "mine base text\n");
    EXPECT_TRUE(tab->is_dirty());

    const int before = detected;
    replace_file(path, "theirs again\n");
    ASSERT_TRUE(zun_test::wait_until([&] { return detected > before; }, kWatchWaitMs));
    EXPECT_TRUE(tab->external_change_pending());

    bar->reload_button()->click();
    EXPECT_EQ(text_of(*tab), "theirs again\n");
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_TRUE(messages_.contains("File reloaded"));
}

TEST_F(EditorDiskTest, ADeletedFileIsReportedAndItsReturnIsSeenThroughTheFolder) {
    const fs::path path = dir_.write("gone.txt", "before\n");
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    int deleted = 0;
    QObject::connect(tab.get(), &EditorWidget::externalFileDeleted, [&] { ++deleted; });

    fs::remove(path);
    ASSERT_TRUE(wait_for_message("File deleted on disk"));
    EXPECT_EQ(deleted, 1);
    ExternalChangeBanner* bar = banner(*tab);
    EXPECT_EQ(bar->label()->text(), "gone.txt deleted on disk");
    EXPECT_FALSE(bar->reload_button()->isVisibleTo(bar));
    EXPECT_TRUE(tab->external_change_pending());
    EXPECT_EQ(tab->file_watcher()->directories(), QStringList{QString::fromStdString(dir_.path().string())});

    // Back again: the folder's notice re-arms the file's watch and the clean
    // tab takes the new text.
    messages_.clear();
    dir_.write("gone.txt", "after\n");
    ASSERT_TRUE(wait_for_message("File reloaded (changed on disk)"));
    EXPECT_EQ(text_of(*tab), "after\n");
    EXPECT_FALSE(tab->external_change_pending());
    EXPECT_EQ(tab->file_watcher()->files(), QStringList{QString::fromStdString(path.string())});
    EXPECT_TRUE(tab->file_watcher()->directories().isEmpty());
}

// The tabs of the process share one watcher: two tabs on one file share its
// watch, a tab that closes leaves the other's in place, and a file replaced
// by a rename is watched again at its new inode for every tab. The path
// leaves the watcher with its last tab.
TEST_F(EditorDiskTest, TwoTabsOnOneFileKeepHearingItAfterOneCloses) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&, const std::string&)> change;
    };
    const auto rewrite = [](const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);  // the same inode
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const auto holds = [](const EditorWidget& tab, const std::string& marker) {
        return text_of(tab).find(marker) != std::string::npos;
    };
    const std::vector<Case> cases = {{"rewritten in place", rewrite}, {"replaced by rename", replace_file}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_.write("shared-שלום-漢字.txt", "первая 🙂\r\none\r\n");
        const QString watched = QString::fromStdString(path.string());
        auto first = make_tab();
        auto second = make_tab();
        ASSERT_TRUE(first->load_file(path));
        ASSERT_TRUE(second->load_file(path));
        EXPECT_EQ(first->file_watcher()->files().count(watched), 1);

        c.change(path, "вторая مرحبا 🙂\r\ntwo\r\n");
        ASSERT_TRUE(zun_test::wait_until(
            [&] { return holds(*first, "вторая مرحبا") && holds(*second, "вторая مرحبا"); }, kWatchWaitMs));

        first.reset();
        ASSERT_TRUE(second->file_watcher()->files().contains(watched));
        c.change(path, "третья 世界 🙂\r\nthree\r\n");
        ASSERT_TRUE(zun_test::wait_until([&] { return holds(*second, "третья 世界"); }, kWatchWaitMs));
        QFileSystemWatcher* shared = second->file_watcher();
        second.reset();
        EXPECT_FALSE(shared->files().contains(watched));
        fs::remove(path);
    }
}

TEST_F(EditorDiskTest, WithWatchingOffNothingIsWatched) {
    zun_app::SettingsStore::instance().setValue("settings/file/watchExternalChanges", false);
    const fs::path path = dir_.write("quiet.txt", "quiet\n");
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    ASSERT_NE(tab->file_watcher(), nullptr);
    EXPECT_TRUE(tab->file_watcher()->files().isEmpty());
    EXPECT_TRUE(tab->file_watcher()->directories().isEmpty());
    replace_file(path, "loud\n");
    settle();
    EXPECT_EQ(text_of(*tab), "quiet\n");
    EXPECT_FALSE(tab->external_change_pending());
}

// Mapped documents (64 MiB and more stay mapped) are never reloaded
// silently; one whose mapped file changes in place is frozen.
class EditorMappedDiskTest : public EditorDiskTest {
protected:
    void SetUp() override {
        std::string lines;
        lines.reserve(kSize + 64);
        while (lines.size() < kSize) lines += "mapped log line 🙂 with some text in it\n";
        text_ = std::move(lines);
        path_ = dir_.write("mapped.log", text_);
        tab_ = make_tab();
        ASSERT_TRUE(tab_->load_file(path_));
        ASSERT_TRUE(tab_->document()->table.is_mapped());
        QObject::connect(tab_.get(), &EditorWidget::externalChangeDetected, [this] { ++detected_; });
    }

    void expect_frozen() {
        ASSERT_TRUE(zun_test::wait_until([&] { return tab_->frozen_by_disk_change(); }, kWatchWaitMs));
        ASSERT_TRUE(zun_test::wait_until([&] { return detected_ > 0; }, kWatchWaitMs));
        EXPECT_TRUE(tab_->is_read_only());
        EXPECT_NE(tab_->view()->document(), tab_->document()) << "the view no longer reads the mapping";
        EXPECT_NE(tab_->edit_controller()->document(), tab_->document());
        const editor::PieceTable& shown = tab_->view()->document()->table;
        EXPECT_EQ(shown.substr(0, shown.size()),
                  "The text of mapped.log is unavailable: the file changed on disk. Reload it to see it again.")
            << "the view says why it shows no text";
        ExternalChangeBanner* bar = banner(*tab_);
        EXPECT_EQ(bar->label()->text(), "mapped.log changed on disk and is read-only until reloaded");
        EXPECT_TRUE(bar->reload_button()->isVisibleTo(bar));
        EXPECT_FALSE(bar->keep_button()->isVisibleTo(bar));

        tab_->set_read_only(false);
        EXPECT_TRUE(tab_->is_read_only()) << "the freeze outlasts a request to edit";
        const fs::path elsewhere = dir_.path("elsewhere.log");
        messages_.clear();
        EXPECT_FALSE(tab_->save());
        EXPECT_FALSE(tab_->save_as(elsewhere));
        EXPECT_TRUE(tab_->last_save_cancelled());
        EXPECT_FALSE(fs::exists(elsewhere));
        ASSERT_FALSE(messages_.isEmpty());
        EXPECT_EQ(messages_.back(), "mapped.log changed on disk while open; reload it before saving.");

        // Whoever hears of the reload (the status bar's read-only badge)
        // already reads the new state.
        std::vector<bool> read_only_when_told;
        const auto told = QObject::connect(tab_.get(), &EditorWidget::pathChanged,
                                           [&] { read_only_when_told.push_back(tab_->is_read_only()); });
        bar->reload_button()->click();
        QObject::disconnect(told);
        EXPECT_EQ(read_only_when_told, std::vector<bool>{false});
        EXPECT_FALSE(tab_->frozen_by_disk_change());
        EXPECT_FALSE(tab_->is_read_only());
        EXPECT_EQ(tab_->view()->document(), tab_->document());
        EXPECT_EQ(tab_->document()->table.size(), fs::file_size(path_));
    }

    static constexpr uint64_t kSize = (uint64_t{64} << 20) + 4096;
    std::string text_;
    fs::path path_;
    std::unique_ptr<EditorWidget> tab_;
    int detected_ = 0;
};

TEST_F(EditorMappedDiskTest, ACutFileFreezesTheTab) {
    fs::resize_file(path_, kSize / 2);
    expect_frozen();
}

TEST_F(EditorMappedDiskTest, AnInPlaceRewriteFreezesTheTab) {
    write_in_place(path_, 100, "REWRITTEN");
    expect_frozen();
}

TEST_F(EditorMappedDiskTest, AReplacedFileKeepsTheMappingAndAsksAsUsual) {
    replace_file(path_, "a new small file\n");
    ASSERT_TRUE(zun_test::wait_until([&] { return detected_ > 0; }, kWatchWaitMs));
    EXPECT_FALSE(tab_->frozen_by_disk_change());
    EXPECT_FALSE(tab_->is_read_only());
    ExternalChangeBanner* bar = banner(*tab_);
    EXPECT_EQ(bar->label()->text(), "mapped.log changed on disk");
    EXPECT_TRUE(bar->keep_button()->isVisibleTo(bar));
    EXPECT_EQ(tab_->document()->table.substr(0, 16), text_.substr(0, 16));
    bar->keep_button()->click();

    // Kept: the old text saves whole elsewhere.
    const fs::path copy = dir_.path("kept.log");
    ASSERT_TRUE(tab_->save_as(copy));
    EXPECT_EQ(fs::file_size(copy), text_.size());
}

// The save road looks at the file itself, with no watcher to tell it: a
// change made on disk since the tab read or wrote the file (in place, by a
// rename, a cut; in memory or mapped) is never written over. The banner
// asks instead; once the user keeps the tab's text the next save goes on.
TEST_F(EditorDiskTest, ASaveNeverWritesOverAChangeTheTabHasNotSeen) {
    zun_app::SettingsStore::instance().setValue("settings/file/watchExternalChanges", false);
    struct Case {
        const char* name;
        uint64_t size;  // of the original; 64 MiB and more stays mapped
        std::function<void(const fs::path&)> change;
        bool freezes;  // a mapped file changed in place
    };
    const uint64_t small = uint64_t{3} << 20;
    const uint64_t mapped = (uint64_t{64} << 20) + 4096;
    const auto in_place = [](const fs::path& p) { write_in_place(p, 10, "ΘΕΙΡΣ"); };
    const auto renamed = [](const fs::path& p) { replace_file(p, "שלום, their file\r\n"); };
    const auto cut = [](const fs::path& p) { fs::resize_file(p, 4096); };
    const std::vector<Case> cases = {
        {"in place", small, in_place, false},   {"renamed over", small, renamed, false},
        {"cut", small, cut, false},             {"mapped, renamed over", mapped, renamed, false},
        {"mapped, in place", mapped, in_place, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        while (text.size() < c.size) text += "строка 🙂 line 世界\n";
        const fs::path path = dir_.write("watched.txt", text);
        auto tab = make_tab();
        ASSERT_TRUE(tab->load_file(path));
        ASSERT_EQ(tab->file_watcher()->files().size(), 0);
        tab->edit_controller()->type_text(QStringLiteral("mine "));
        // A save leaves a mapped text on the old, unlinked file: only the
        // loaded one can change under the mapping.
        if (!c.freezes) {
            ASSERT_TRUE(tab->save()) << "an unchanged file saves";
            tab->edit_controller()->type_text(QStringLiteral("again "));
        }

        c.change(path);
        const std::string theirs = ScratchDir::read(path);
        messages_.clear();
        EXPECT_FALSE(tab->save());
        EXPECT_TRUE(tab->last_save_cancelled());
        EXPECT_EQ(ScratchDir::read(path), theirs) << "the change on disk was written over";
        EXPECT_TRUE(tab->external_change_pending());
        EXPECT_EQ(tab->frozen_by_disk_change(), c.freezes);
        ASSERT_FALSE(messages_.isEmpty());
        if (!c.freezes) {
            EXPECT_EQ(messages_.back(),
                      "watched.txt changed on disk; nothing was saved. Reload it, or keep your changes and save again.");
            EXPECT_FALSE(tab->save()) << "the second try asks again";
            EXPECT_EQ(ScratchDir::read(path), theirs);
            banner(*tab)->keep_button()->click();
            ASSERT_TRUE(tab->save());
            EXPECT_EQ(ScratchDir::read(path), text_of(*tab));
        }
    }
}

TEST_F(EditorDiskTest, TheBigFileBannerNamesSizeModeAndPausedFeatures) {
    auto tab = make_tab();
    auto* bar = tab->findChild<zun_app::BigFileBanner*>();
    ASSERT_NE(bar, nullptr);

    std::string lines;
    while (lines.size() < (uint64_t{5} << 20)) lines += "large text line\n";
    lines.resize(uint64_t{5} << 20);
    ASSERT_TRUE(tab->load_file(dir_.write("five.log", lines)));
    ASSERT_EQ(tab->document()->mode, editor::DocumentMode::LargeText);
    const editor::DocumentLimits large = editor::limits_for_mode(editor::DocumentMode::LargeText);
    QStringList paused;
    if (!large.minimap) paused << "minimap";
    if (!large.multiline_regex) paused << "multi-line regex";
    if (!large.symbol_index) paused << "symbol indexing";
    const QString features = paused.isEmpty() ? QStringLiteral("some features") : paused.join(", ");
    EXPECT_EQ(bar->message(), QString::fromUtf8("five.log is 5.0 MB — opened in LargeText mode via mmap. %1 are paused "
                                                "for responsiveness.")
                                  .arg(features));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(tab->property(zun_app::help::kContextProperty).toStringList().value(0),
              QStringLiteral("40-large-files/large-files"));

    const fs::path huge = dir_.path("huge.bin.log");
    {
        std::ofstream out(huge, std::ios::binary);
        out << "sparse text start\n";
    }
    fs::resize_file(huge, uint64_t{3221225472});
    ASSERT_TRUE(tab->load_file(huge));
    ASSERT_EQ(tab->document()->mode, editor::DocumentMode::HugeSlice);
    EXPECT_TRUE(bar->message().startsWith(QString::fromUtf8("huge.bin.log is 3.00 GB — opened in HugeSlice mode")))
        << bar->message().toStdString();
    EXPECT_TRUE(bar->message().contains("crash recovery")) << bar->message().toStdString();

    ASSERT_TRUE(tab->load_file(dir_.write("small.txt", "small\n")));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(tab->property(zun_app::help::kContextProperty).isValid());
}

}  // namespace
