// Syntax requests of the text tab with the fixture tokenizer: nothing without
// a highlighter, the whole small document, and in a large document a line
// window around the view that is reused while the view stays in its margins.
#include "app/editor_tab/editor/editor_widget.h"

#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using zun_app::EditorWidget;
using zun_app::SyntaxWorker;

class EditorSyntaxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(plugins_.load_one(stage_plugin(plugin_dir_.path(), ZUN_FIXTURE_SYNTAX_PLUGIN)), nullptr);
    }
    std::unique_ptr<EditorWidget> make_tab() {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        tab->show();
        QObject::connect(&tab->syntax_worker(), &SyntaxWorker::ready, tab.get(),
                         [this](const SyntaxWorker::Result& r) { results_.push_back(r); });
        return tab;
    }
    bool wait_results(size_t n) {
        return zun_test::wait_until([&] { return results_.size() >= n; }, 10000);
    }
    // The result of the newest request heard of. A cancelled request's call
    // may still deliver after a newer one (the tab drops it by generation),
    // so the last result to arrive is not always the one that counts.
    const SyntaxWorker::Result* newest() const {
        const SyntaxWorker::Result* found = nullptr;
        for (const SyntaxWorker::Result& r : results_) {
            if (!found || r.generation > found->generation) found = &r;
        }
        return found;
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir plugin_dir_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
    std::vector<SyntaxWorker::Result> results_;
};

TEST_F(EditorSyntaxTest, NoLanguageOrEmptyDocumentSendsNothing) {
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(dir_.write("plain.txt", "слова без подсветки\n")));
    EXPECT_EQ(tab->syntax_highlighter(), nullptr);
    tab->recompute_syntax_spans(1);
    ASSERT_TRUE(tab->load_file(dir_.write("empty.fix", "")));
    ASSERT_NE(tab->syntax_highlighter(), nullptr);
    tab->recompute_syntax_spans(1);
    QTest::qWait(50);
    EXPECT_EQ(tab->syntax_worker().syntax_jobs(), 0u);
}

TEST_F(EditorSyntaxTest, ASmallDocumentIsHighlightedWhole) {
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(dir_.write("small.fix", "один два 🙂\nשלום world\n")));
    ASSERT_TRUE(wait_results(1));
    EXPECT_EQ(results_.back().base, 0u);
    EXPECT_EQ(results_.back().spans.size(), 5u);
}

TEST_F(EditorSyntaxTest, ALargeDocumentIsAskedAroundTheView) {
    std::string text;
    const std::string line = "строка слово word 🙂 end\n";
    while (text.size() < (uint64_t{3} << 20)) text += line;
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(dir_.write("big.fix", text)));
    const editor::PieceTable& table = tab->document()->table;
    ASSERT_EQ(tab->document()->mode, editor::DocumentMode::Normal);
    const uint32_t middle = table.line_count() / 2;
    tab->view()->scroll_line_to_top_offset(middle, 0);
    tab->recompute_syntax_spans(0);
    ASSERT_TRUE(zun_test::wait_until([&] { return newest() != nullptr && newest()->base > 0; }, 10000));
    const zun_app::VisibleRun anchor = tab->view()->visible_anchor();
    const SyntaxWorker::Result& result = *newest();
    EXPECT_EQ(result.base, table.offset_of_line(anchor.first_line - EditorWidget::kSyntaxWindowLines));
    ASSERT_FALSE(result.spans.empty());
    const uint64_t end = result.base + result.spans.back().start + result.spans.back().length;
    EXPECT_LE(end - result.base, uint64_t{1} << 20);
    EXPECT_LE(end, table.next_line_start(anchor.first_line + anchor.rows + EditorWidget::kSyntaxWindowLines));
    EXPECT_FALSE(result.want_folds);

    const uint64_t jobs = tab->syntax_worker().syntax_jobs();
    tab->view()->scroll_line_to_top_offset(anchor.first_line - 300, 0);
    tab->recompute_syntax_spans(0);
    QTest::qWait(50);
    EXPECT_EQ(tab->syntax_worker().syntax_jobs(), jobs);
    tab->view()->scroll_line_to_top_offset(anchor.first_line - 301, 0);
    tab->recompute_syntax_spans(0);
    ASSERT_TRUE(zun_test::wait_until([&] { return tab->syntax_worker().syntax_jobs() == jobs + 1; }, 10000));
}

}  // namespace
