#include "app/format_views/table/csv_table_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/format_views/table/view/csv_table_view.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "scratch_dir.h"
#include "text_view_test_support.h"

namespace {

namespace fs = std::filesystem;
using zun_app::CsvTableWidget;
using editor::encoding::TextEncoding;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kWaitMs = 30000;  // generous: inotify and indexing on a loaded machine

std::string rows_text(int data_rows, const std::string& tag = "r") {
    std::string text = "id,name,value\r\n";
    for (int r = 1; r <= data_rows; ++r) {
        text += std::to_string(r) + ",\"" + tag + " имя " + std::to_string(r) + "\"," + std::to_string(r * 3) + "\r\n";
    }
    return text;
}

// Replaces a file as many editors save: a new file renamed over it.
void replace_file(const fs::path& path, const std::string& bytes) {
    const fs::path temporary = path.string() + ".new";
    ScratchDir::write_to(temporary, bytes);
    fs::rename(temporary, path);
}

class CsvTableWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        reader_ = plugins_.load_one(stage_plugin(dir_.path(), ZUN_FIXTURE_READER_PLUGIN));
        ASSERT_NE(reader_, nullptr);
        free_count_ = reinterpret_cast<int (*)()>(::dlsym(reader_->handle, "fixture_free_count"));
        ASSERT_NE(free_count_, nullptr);
    }

    std::unique_ptr<CsvTableWidget> make_tab() {
        auto tab = std::make_unique<CsvTableWidget>(plugins_);
        tab->resize(900, 500);
        tab->show();
        QObject::connect(tab.get(), &CsvTableWidget::statusMessage, [this](const QString& m) { messages_ << m; });
        return tab;
    }

    static int rows(const CsvTableWidget& tab) { return tab.model() ? tab.model()->row_count() : -1; }

    ScratchDir dir_;
    editor::PluginManager plugins_;
    const editor::LoadedPlugin* reader_ = nullptr;
    int (*free_count_)() = nullptr;
    QStringList messages_;
};

TEST_F(CsvTableWidgetTest, ASmallFileGoesThroughTheReaderAndKeepsItsBytes) {
    const fs::path path = dir_.write("Table.CSV", "\xEF\xBB\xBFname,note\r\nАнна,\"два\r\nряда\"\r\n");
    auto tab = make_tab();
    QSignalSpy path_changed(tab.get(), &CsvTableWidget::pathChanged);
    QSignalSpy dirty(tab.get(), &CsvTableWidget::dirtyChanged);
    const int freed = free_count_();
    ASSERT_TRUE(tab->load_file(path)) << tab->failure_reason();
    EXPECT_EQ(free_count_(), freed + 1) << "the reader ran";
    EXPECT_EQ(tab->current_path(), path);
    EXPECT_EQ(tab->current_encoding(), TextEncoding::Utf8Bom);
    ASSERT_EQ(rows(*tab), 2);
    EXPECT_EQ(tab->model()->row_cells(1), (std::vector<std::string>{"Анна", "два\r\nряда"}));
    EXPECT_FALSE(tab->indexing());
    EXPECT_EQ(path_changed.count(), 1);
    ASSERT_EQ(dirty.count(), 1);
    EXPECT_FALSE(dirty[0][0].toBool());
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_TRUE(tab->is_read_only());
    EXPECT_FALSE(tab->save());
    EXPECT_FALSE(tab->save_as(dir_.path("copy.csv")));
    EXPECT_FALSE(fs::exists(dir_.path("copy.csv")));
    EXPECT_FALSE(tab->banner()->isVisible());

    tab->view()->set_active_cell(1, 1);
    tab->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("два\r\nряда"));

    // A reader's failure other than decoding falls back to the engine.
    ASSERT_TRUE(tab->load_file(dir_.write("failing.csv", "FAIL,1\n2,3\n")));
    EXPECT_EQ(tab->model()->header(), (std::vector<std::string>{"FAIL", "1"}));
}

TEST_F(CsvTableWidgetTest, AFailedLoadKeepsTheTableShown) {
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(dir_.write("good.csv", rows_text(5))));
    const zun_app::CsvModel* shown = tab->model();

    const fs::path folder = dir_.path("folder.csv");
    fs::create_directory(folder);
    EXPECT_FALSE(tab->load_file(folder));
    EXPECT_EQ(tab->failure_reason(), "not a regular file");

    const fs::path fifo = dir_.path("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(tab->load_file(fifo)) << "refused at once, not blocked on";
    EXPECT_EQ(tab->failure_reason(), "not a regular file");
    EXPECT_FALSE(tab->load_file(dir_.path("missing.csv")));

    EXPECT_EQ(tab->model(), shown);
    EXPECT_EQ(rows(*tab), 6);
    EXPECT_EQ(tab->current_path(), dir_.path("good.csv"));
}

TEST_F(CsvTableWidgetTest, AnUpperCaseTsvIsATabTable) {
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(dir_.write("cells.TSV", "a,b,c\tz\n1,2\t3\n")));
    EXPECT_EQ(tab->model()->delimiter(), '\t');
    EXPECT_EQ(tab->model()->header(), (std::vector<std::string>{"a,b,c", "z"}));
}

TEST_F(CsvTableWidgetTest, TheActiveCellIsReportedAsTheGutterShowsIt) {
    auto tab = make_tab();
    QSignalSpy moved(tab.get(), &CsvTableWidget::rowColChanged);
    ASSERT_TRUE(tab->load_file(dir_.write("header.csv", "a,b,c\n")));
    EXPECT_EQ(tab->active_cell_row_1based(), 1) << "the header row counts as 1";
    EXPECT_EQ(tab->active_cell_col_1based(), 1);
    tab->view()->set_active_cell(0, 2);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 1) << "a signal and a refresh agree";
    EXPECT_EQ(moved[0][1].toInt(), 3);
    EXPECT_EQ(tab->active_cell_col_1based(), 3);

    ASSERT_TRUE(tab->load_file(dir_.write("rows.csv", rows_text(10))));
    moved.clear();
    tab->view()->set_active_cell(7, 0);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 7);
    EXPECT_EQ(moved[0][1].toInt(), 1);
    EXPECT_EQ(tab->active_cell_row_1based(), 7);
}

TEST_F(CsvTableWidgetTest, TheBarAndTheBannerLeadOut) {
    auto tab = make_tab();
    QSignalSpy open_as_text(tab.get(), &CsvTableWidget::openAsTextRequested);
    QSignalSpy help(tab.get(), &CsvTableWidget::helpRequested);
    EXPECT_EQ(zun_app::help::context_of(tab.get()), zun_app::help::kCsvLink);
    auto* button = tab->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(open_as_text.count(), 1);
    EXPECT_EQ(open_as_text[0][0].toString(), QString()) << "before a load";
    const fs::path path = dir_.write("таблица.csv", "a\n");
    ASSERT_TRUE(tab->load_file(path));
    button->click();
    EXPECT_EQ(open_as_text[1][0].toString(), QString::fromStdString(path.string()));

    emit const_cast<zun_app::BigFileBanner*>(tab->banner())->learnMoreRequested();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help[0][0].value<zun_app::help::HelpTarget>(), zun_app::help::kBigFileLink);
}

TEST_F(CsvTableWidgetTest, TheSizeOfTheLargeFileNotice) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {10 * kMiB, "10.0 MB"},
        {6 * kMiB, "6.0 MB"},
        {(uint64_t{1} << 30) - 1, "1024.0 MB"},
        {uint64_t{1} << 30, "1.00 GB"},
        {uint64_t{5} << 30, "5.00 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvTableWidget::size_text(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// A real 6 MiB file: mapped by the engine (the reader is never asked), its
// rows indexed in the background while the first ones already show, and
// the LargeText notice.
TEST_F(CsvTableWidgetTest, ALargeFileIsMappedAndIndexedInTheBackground) {
    std::string text = rows_text(0);
    int appended = 0;
    for (; text.size() < 6 * kMiB; ++appended) text += "1,\"строка\nв две\",2\r\n";
    const fs::path path = dir_.write("large.csv", text);
    auto tab = make_tab();
    const int freed = free_count_();
    ASSERT_TRUE(tab->load_file(path)) << tab->failure_reason();
    EXPECT_EQ(free_count_(), freed) << "the reader never ran";
    EXPECT_TRUE(tab->indexing());
    EXPECT_TRUE(tab->indexing_text().startsWith(QString::fromUtf8("Indexing rows… "))) << tab->indexing_text().toStdString();
    EXPECT_TRUE(tab->banner()->isVisible());
    EXPECT_EQ(tab->banner()->message().toStdString().find("large.csv is 6.0 MB — opened in LargeText mode"), 0u)
        << tab->banner()->message().toStdString();
    EXPECT_NE(tab->banner()->message().indexOf(QStringLiteral("multi-line regex, symbol indexing")), -1);

    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->indexing(); }, kWaitMs));
    EXPECT_TRUE(tab->indexing_text().isEmpty());
    const int expected = 1 + appended;
    EXPECT_EQ(rows(*tab), expected);
    EXPECT_EQ(tab->model()->row_cells(expected - 1), (std::vector<std::string>{"1", "строка\nв две", "2"}));
    EXPECT_GT(tab->view()->verticalScrollBar()->maximum(), expected - 100);

    // A load while the index is built stops it; nothing of it reaches the
    // new table.
    std::string bigger = rows_text(0);
    while (bigger.size() < 48 * kMiB) bigger += "2,\"длинная строка\",3\r\n";
    ASSERT_TRUE(tab->load_file(dir_.write("bigger.csv", bigger)));
    ASSERT_TRUE(tab->indexing());
    ASSERT_TRUE(tab->load_file(dir_.write("small.csv", rows_text(3))));
    EXPECT_FALSE(tab->indexing());
    EXPECT_TRUE(tab->indexing_text().isEmpty());
    QCoreApplication::processEvents();  // whatever the stopped scan had posted
    EXPECT_EQ(rows(*tab), 4);
    EXPECT_FALSE(tab->banner()->isVisible());
}

TEST_F(CsvTableWidgetTest, AChangeOnDiskReloadsAndKeepsTheClampedCell) {
    const fs::path path = dir_.write("changing.csv", rows_text(10));
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->view()->set_active_cell(8, 2);

    // Replaced by rename: the new file is the one watched from now on.
    replace_file(path, rows_text(12, "renamed"));
    ASSERT_TRUE(zun_test::wait_until([&] { return rows(*tab) == 13; }, kWaitMs));
    EXPECT_EQ(tab->view()->active_row(), 8);
    EXPECT_EQ(tab->view()->active_column(), 2);
    EXPECT_EQ(tab->model()->row_cells(1)[1], "renamed имя 1");

    // Shorter: the cell clamps.
    replace_file(path, rows_text(5, "shorter"));
    ASSERT_TRUE(zun_test::wait_until([&] { return rows(*tab) == 6; }, kWaitMs));
    EXPECT_EQ(tab->view()->active_row(), 5);
    EXPECT_EQ(tab->view()->active_column(), 2);

    // Written in place.
    ScratchDir::write_to(path, rows_text(3, "in place"));
    ASSERT_TRUE(zun_test::wait_until([&] { return rows(*tab) == 4; }, kWaitMs));
    EXPECT_EQ(tab->model()->row_cells(1)[1], "in place имя 1");

    // Gone, then back under the same name.
    fs::remove(path);
    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->failure_reason().empty(); }, kWaitMs)) << "the reload failed";
    EXPECT_EQ(rows(*tab), 4) << "a failed reload keeps the table";
    ScratchDir::write_to(path, rows_text(7, "back"));
    ASSERT_TRUE(zun_test::wait_until([&] { return rows(*tab) == 8; }, kWaitMs));
    EXPECT_EQ(tab->model()->row_cells(2)[1], "back имя 2");
}

// Whatever the bytes, they decode (UTF-16 only when they are UTF-16, else
// UTF-8 or a single-byte code page): what can fail a reload is a file that
// cannot be read, here a FIFO put in its place.
TEST_F(CsvTableWidgetTest, AReloadThatFailsKeepsTheOldTableAndTheWatch) {
    const fs::path path = dir_.write("turns_bad.csv", rows_text(4));
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->view()->set_active_cell(3, 1);
    const fs::path fifo = dir_.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::rename(fifo, path);
    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->failure_reason().empty(); }, kWaitMs)) << "the reload failed";
    EXPECT_EQ(tab->failure_reason(), "not a regular file");
    EXPECT_EQ(rows(*tab), 5);
    EXPECT_EQ(tab->view()->active_row(), 3);
    // The watch goes on: a good file later reloads.
    replace_file(path, rows_text(2));
    ASSERT_TRUE(zun_test::wait_until([&] { return rows(*tab) == 3; }, kWaitMs));
}

// A mapped file cut short under the tab: painting and Copy of rows whose
// pages are gone read nothing and raise nothing, and the reload follows.
TEST_F(CsvTableWidgetTest, AMappedFileCutShortIsReadSafelyUntilTheReload) {
    std::string text = rows_text(0);
    while (text.size() < 5 * kMiB) text += "12345,\"ячейка\",67890\n";
    const fs::path path = dir_.write("cut.csv", text);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->indexing(); }, kWaitMs));
    const int last = rows(*tab) - 1;
    tab->view()->set_active_cell(last, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    ::close(fd);
    tab->view()->viewport()->repaint();
    tab->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(messages_.contains(QStringLiteral("The file was cut short on disk; the table is read again")))
        << messages_.join('|').toStdString();

    ASSERT_TRUE(zun_test::wait_until([&] { return rows(*tab) > 0 && rows(*tab) < 300; }, kWaitMs));
    EXPECT_FALSE(tab->banner()->isVisible()) << "4 KiB is a Normal document";
    EXPECT_EQ(tab->view()->active_row(), rows(*tab) - 1);
}

}  // namespace
