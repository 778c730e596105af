// Syntax requests of the text tab against a tokenizer whose timing the test
// decides: windows at and past the mode's budget, results overtaken by newer
// requests, the one retry after a tokenizer ran out of time, selection chains
// outlived by a reload, and the line index kept once a mapped file is indexed.
#include "app/editor_tab/editor/editor_widget.h"

#include <QFileInfo>
#include <QTest>
#include <QThreadPool>

#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/settings_store.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using zun_app::EditorWidget;
using zun_app::SyntaxWorker;
using zun_app::TextViewProbe;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Lines of `width` bytes (line feed included) mixing scripts, `size` bytes.
std::string long_lines(uint64_t size, size_t width) {
    static const std::string kWords[] = {"Привет", "мир", "שלום", "漢字", "🙂🚀", "plain", "end"};
    std::string line;
    for (size_t i = 0; line.size() + 16 < width; ++i) line += kWords[i % 7] + " ";
    line.resize(width - 1, 'x');  // whole characters only: the words stop 16 bytes short
    line += '\n';
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += line;
    text.resize(size);
    text.back() = '\n';
    return text;
}

class PacedSyntaxTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_ = plugins_.load_one(stage_plugin(plugin_dir_.path(), ZUN_FIXTURE_PACED_SYNTAX_PLUGIN));
        ASSERT_NE(plugin_, nullptr);
    }
    void TearDown() override {
        // Nothing may stay parked in the plug-in when it is unloaded.
        for (int ticket = 1; ticket <= 256; ++ticket) call<void (*)(int)>("fixture_paced_release")(ticket);
        call<void (*)(int)>("fixture_paced_hold")(0);
        zun_test::wait_until([&] { return call<int (*)()>("fixture_paced_waiting")() == 0; }, 10000);
    }

    template <class Fn>
    Fn call(const char* name) {
        return reinterpret_cast<Fn>(::dlsym(plugin_->handle, name));
    }
    void hold(bool on) { call<void (*)(int)>("fixture_paced_hold")(on ? 1 : 0); }
    void release(int ticket) { call<void (*)(int)>("fixture_paced_release")(ticket); }
    int waiting() { return call<int (*)()>("fixture_paced_waiting")(); }
    int calls() { return call<int (*)()>("fixture_paced_calls")(); }
    size_t last_length() { return call<size_t (*)()>("fixture_paced_last_length")(); }

    std::unique_ptr<EditorWidget> make_tab() {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        tab->show();
        QObject::connect(&tab->syntax_worker(), &SyntaxWorker::ready, tab.get(),
                         [this](const SyntaxWorker::Result& r) { results_.push_back(r); });
        QObject::connect(&tab->syntax_worker(), &SyntaxWorker::chains_ready, tab.get(),
                         [this](const SyntaxWorker::ChainResult&) { ++chain_results_; });
        return tab;
    }
    bool wait_results(size_t n) {
        return zun_test::wait_until([&] { return results_.size() >= n; }, 15000);
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir plugin_dir_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
    const editor::LoadedPlugin* plugin_ = nullptr;
    std::vector<SyntaxWorker::Result> results_;
    int chain_results_ = 0;
};

TEST_F(PacedSyntaxTest, ADocumentOfExactlyTheWindowIsAskedWholeWithFolds) {
    struct Case {
        uint64_t size;
        bool whole;
    };
    for (const Case c : {Case{kMiB, true}, Case{kMiB + 1, false}}) {
        results_.clear();
        auto tab = make_tab();
        ASSERT_TRUE(tab->load_file(dir_.write("edge.paced", long_lines(c.size, 120))));
        ASSERT_EQ(tab->document()->mode, editor::DocumentMode::Normal);
        ASSERT_TRUE(wait_results(1)) << c.size;
        const SyntaxWorker::Result& result = results_.back();
        EXPECT_EQ(result.want_folds, c.whole) << c.size;
        if (c.whole) {
            EXPECT_EQ(last_length(), c.size);
            EXPECT_TRUE(result.has_folds);
            ASSERT_TRUE(TextViewProbe(*tab->view()).folds().source().supplied());
            ASSERT_EQ(result.folds.size(), 1u);
            EXPECT_EQ(result.folds[0].header, 0u);
            EXPECT_EQ(result.folds[0].last, 2u);
        } else {
            EXPECT_LT(last_length(), c.size);
            EXPECT_FALSE(result.has_folds);
            EXPECT_FALSE(TextViewProbe(*tab->view()).folds().source().supplied());
        }
    }
}

// Long lines, so that 400 lines around the view are far more than any
// budget: each request is cut at its mode's window.
TEST_F(PacedSyntaxTest, ARequestNeverExceedsTheModesWindow) {
    struct Case {
        const char* name;
        uint64_t size;
        editor::DocumentMode mode;
        uint64_t window;
    };
    const Case cases[] = {
        {"normal.paced", 3 * kMiB, editor::DocumentMode::Normal, kMiB},
        {"large.paced", 6 * kMiB, editor::DocumentMode::LargeText, 256 * 1024},
        {"huge.paced", uint64_t{1} << 30, editor::DocumentMode::HugeSlice, 64 * 1024},
    };
    for (const Case& c : cases) {
        results_.clear();
        const int before = calls();
        std::filesystem::path path;
        if (c.mode == editor::DocumentMode::HugeSlice) {
            path = dir_.write(c.name, long_lines(4 * kMiB, 4000));
            std::filesystem::resize_file(path, c.size);  // the rest is a hole
        } else {
            path = dir_.write(c.name, long_lines(c.size, 4000));
        }
        auto tab = make_tab();
        ASSERT_TRUE(tab->load_file(path)) << c.name;
        ASSERT_EQ(tab->document()->mode, c.mode) << c.name;
        ASSERT_TRUE(wait_results(1)) << c.name;
        EXPECT_GT(calls(), before);
        EXPECT_EQ(last_length(), c.window) << c.name;
        EXPECT_EQ(results_.back().base, 0u);
        EXPECT_FALSE(results_.back().want_folds);
        std::filesystem::remove(path);
    }
}

TEST_F(PacedSyntaxTest, AResultOvertakenByANewerRequestIsDropped) {
    hold(true);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(dir_.write("late.paced", "один два\nשלום 🙂\n")));
    ASSERT_TRUE(zun_test::wait_until([&] { return waiting() == 1; }, 10000));
    const uint64_t spans_before = TextViewProbe(*tab->view()).decorations().spans_generation();

    // An edit while the first call is held sends a second request.
    tab->document()->insert(0, "три ", 0);
    tab->recompute_syntax_spans(0);
    release(1);
    ASSERT_TRUE(wait_results(1));
    QTest::qWait(20);
    EXPECT_EQ(TextViewProbe(*tab->view()).decorations().spans_generation(), spans_before)
        << "the older result was installed";

    ASSERT_TRUE(zun_test::wait_until([&] { return waiting() == 1; }, 10000));
    EXPECT_EQ(calls(), 2);
    release(2);
    ASSERT_TRUE(wait_results(2));
    ASSERT_TRUE(zun_test::wait_until(
        [&] { return TextViewProbe(*tab->view()).decorations().spans_generation() > spans_before; }, 10000));
    ASSERT_FALSE(TextViewProbe(*tab->view()).decorations().spans().buckets.empty());
    EXPECT_EQ(TextViewProbe(*tab->view()).decorations().spans().buckets[0].size(), 3u) << "три один два";
}

TEST_F(PacedSyntaxTest, ATokenizerOverItsBudgetGetsOneForcedRetry) {
    // Once late: the retry brings the whole answer.
    call<void (*)(int)>("fixture_paced_overrun")(1);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(dir_.write("slow.paced", "один два\nтри четыре пять\n")));
    ASSERT_TRUE(wait_results(2));
    EXPECT_TRUE(results_[0].timed_out);
    EXPECT_EQ(results_[0].spans.size(), 2u) << "the first line only";
    EXPECT_FALSE(results_[1].timed_out);
    EXPECT_EQ(results_[1].spans.size(), 5u);
    EXPECT_EQ(TextViewProbe(*tab->view()).decorations().spans().buckets.size(), 2u);

    // Late every time: one retry for the key, then no more.
    results_.clear();
    call<void (*)(int)>("fixture_paced_overrun")(100);
    const int before = calls();
    tab->document()->insert(0, "ноль ", 0);
    tab->recompute_syntax_spans(0);
    ASSERT_TRUE(wait_results(2));
    EXPECT_TRUE(results_[0].timed_out);
    EXPECT_TRUE(results_[1].timed_out);
    QTest::qWait(2 * SyntaxWorker::kTokenizeBudgetMs + 500);
    EXPECT_EQ(calls(), before + 2);
    EXPECT_EQ(results_.size(), 2u);
    ASSERT_FALSE(TextViewProbe(*tab->view()).decorations().spans().buckets.empty());
    EXPECT_EQ(TextViewProbe(*tab->view()).decorations().spans().buckets[0].size(), 3u) << "the partial spans are shown";
    call<void (*)(int)>("fixture_paced_overrun")(0);
}

TEST_F(PacedSyntaxTest, ChainsAnsweredAfterAReloadCarryNone) {
    const auto path = dir_.write("chains.paced", "alpha beta\ngamma\n");
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    ASSERT_TRUE(wait_results(1));
    zun_app::TextView* view = tab->view();
    const auto requests = [&]() -> const zun_app::ChainRequests& { return TextViewProbe(*view).input().chains(); };
    const auto chains = [&] { return view->carets().chains.size(); };

    // Unchanged: the chains reach the carets.
    view->reset_carets_to(3);
    TextViewProbe(*view).request_selection_chains();
    ASSERT_TRUE(zun_test::wait_until([&] { return chain_results_ == 1; }, 10000));
    EXPECT_EQ(requests().answered_serial(), requests().request_serial());
    EXPECT_EQ(chains(), 1u);

    // Reloaded while the plug-in works on them: none reach the new text.
    hold(true);
    view->reset_carets_to(3);
    TextViewProbe(*view).request_selection_chains();  // ticket 1
    ASSERT_TRUE(zun_test::wait_until([&] { return waiting() == 1; }, 10000));
    std::ofstream(path, std::ios::binary) << "alpha beta gamma\ndelta\n";
    ASSERT_TRUE(tab->load_file(path));  // its spans: ticket 2
    view = tab->view();
    view->reset_carets_to(3);
    release(1);
    ASSERT_TRUE(zun_test::wait_until([&] { return chain_results_ == 2; }, 10000));
    EXPECT_EQ(chains(), 0u);
    release(2);
}

TEST_F(PacedSyntaxTest, TheFinishedIndexOfACleanMappedFileIsKeptForItsReopen) {
    zun_app::SettingsStore::instance().setValue("settings/file/indexCache", true);
    const std::string text = long_lines(6 * kMiB, 90);
    const auto clean = dir_.write("clean.paced", text);
    const auto edited = dir_.write("edited.paced", text);
    const auto record_of = [](const std::filesystem::path& path) {
        return QFileInfo(zun_app::SidecarStore::sidecar_file_for(QString::fromStdString(path.string())));
    };
    uint32_t lines = 0;
    for (const auto& path : {clean, edited}) {
        auto tab = make_tab();
        ASSERT_TRUE(tab->load_file(path));
        ASSERT_EQ(tab->document()->mode, editor::DocumentMode::LargeText);
        ASSERT_TRUE(tab->document()->table.is_progressive());
        // The index cannot finish before the event loop runs again.
        if (path == edited) tab->document()->insert(0, "правка ", 0);
        ASSERT_TRUE(zun_test::wait_until([&] { return !tab->document()->table.is_progressive(); }, 60000));
        QTest::qWait(50);
        QThreadPool::globalInstance()->waitForDone();
        if (path == clean) lines = tab->document()->table.line_count();
    }
    EXPECT_TRUE(record_of(clean).exists());
    EXPECT_FALSE(record_of(edited).exists()) << "an edited document keeps no index";

    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(clean));
    EXPECT_FALSE(tab->document()->table.is_progressive()) << "the index came from the cache";
    EXPECT_EQ(tab->document()->table.line_count(), lines);
}

}  // namespace
