// The shipped CSV plug-in in the program: ".csv" and ".TSV" files open in the
// table tab through it, and a CSV file shown as text is highlighted by it.
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/plugin_host/process_plugins.h"
#include "app/format_views/table/model/csv_model.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/text_view/syntax/syntax_worker.h"
#include "csv_reference_tokenizer.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"
#include "tests/support/text_view_test_support.h"

namespace {

using zun_app::CsvTableWidget;
using zun_app::EditorWidget;
using zun_app::MainWindow;

const std::string kCsv = "\xEF\xBB\xBFгород,страна,население\r\n\"Москва, центр\",Россия,13010112\r\n東京,日本 🗾,\"14 047 594\"\r\n";
const std::string kTsv = "name\tשם\tnote\nä\t\"tab\tinside\"\t😀\n";

class CsvCodecWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr();
        plugin_ = zun_app::plugin_manager().load_one(ZUN_CSV_CODEC_PLUGIN);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(plugin_, nullptr);
    }
    void TearDown() override { zun_app::plugin_manager().unload_all(); }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    const editor::LoadedPlugin* plugin_ = nullptr;
};

TEST_F(CsvCodecWindowTest, CsvAndUpperCaseTsvOpenInTheTableTab) {
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    struct Case {
        const char* name;
        const std::string& text;
        std::vector<std::string> header;
        int rows;
    };
    const std::vector<Case> cases = {
        {"города.csv", kCsv, {"город", "страна", "население"}, 3},
        {"TABLE.TSV", kTsv, {"name", "שם", "note"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = window->tabs()->count();
        window->open_ways().open_paths({QString::fromStdString(dir_.write(c.name, c.text).string())});
        ASSERT_EQ(window->tabs()->count(), before + 1);
        auto* table = qobject_cast<CsvTableWidget*>(window->tabs()->widget(before));
        ASSERT_NE(table, nullptr) << "not opened as a table";
        ASSERT_NE(table->model(), nullptr);
        ASSERT_TRUE(zun_test::wait_until([&] { return table->model()->index_complete(); }, 60000));
        EXPECT_EQ(table->model()->header(), c.header);
        EXPECT_EQ(table->model()->row_count(), c.rows);
    }
}

TEST_F(CsvCodecWindowTest, ACsvShownAsTextIsHighlightedByThePlugIn) {
    EditorWidget tab(zun_app::plugin_manager(), nullptr);
    tab.resize(800, 600);
    tab.show();
    std::vector<zun_app::SyntaxWorker::Result> results;
    QObject::connect(&tab.syntax_worker(), &zun_app::SyntaxWorker::ready, &tab,
                     [&](const zun_app::SyntaxWorker::Result& r) { results.push_back(r); });
    ASSERT_TRUE(tab.load_file(dir_.write("города.csv", kCsv)));
    ASSERT_NE(tab.syntax_highlighter(), nullptr);
    ASSERT_TRUE(zun_test::wait_until([&] { return !results.empty(); }, 60000));
    EXPECT_EQ(results.back().base, 0u);
    // The spans are those of the text the tab holds (no byte-order mark,
    // line breaks as the document keeps them).
    const editor::PieceTable& table = tab.document()->table;
    const std::string shown = table.substr(0, table.size());
    EXPECT_EQ(shown.find("\xEF\xBB\xBF"), std::string::npos);
    const auto expected = csv_codec::reference::tokenize(shown);
    ASSERT_EQ(results.back().spans.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results.back().spans[i].start, expected[i].start) << i;
        EXPECT_EQ(results.back().spans[i].syntax_class, expected[i].syntax_class) << i;
    }
    EXPECT_EQ(results.back().spans.front().syntax_class, csv_codec::kHeaderClass);
}

}  // namespace
