#include "app/editor_tab/editor/editor_widget.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLayout>
#include <QStackedWidget>
#include <QThreadPool>

#include <sys/stat.h>
#include <dlfcn.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/editor_tab/find/find_bar.h"
#include "app/editor_tab/preview/markdown_preview.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "app/settings_themes/widgets/external_change_banner.h"
#include "app/settings_themes/widgets/recovery_banner.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "gate.h"
#include "plugin_staging.h"
#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using editor::encoding::TextEncoding;
using zun_app::EditorWidget;

constexpr uint64_t kFourMiB = uint64_t{4} << 20;

std::string text_of(const EditorWidget& tab) {
    const editor::PieceTable& table = tab.document()->table;
    return table.substr(0, table.size());
}

// `size` bytes of numbered lines mixing scripts, ending in a line feed.
std::string mixed_lines(uint64_t size) {
    static const std::string kLines[] = {"plain ascii line\n", "Привет, мир\n", "שלום עולם\n", "漢字かな交じり文\n",
                                         "emoji 🙂🚀 here\n"};
    std::string text;
    text.reserve(size);
    for (size_t i = 0; text.size() < size; ++i) text += kLines[i % 5];
    text.resize(size);
    text.back() = '\n';
    return text;
}

struct LspEvent {
    int kind = 0;
    QString path;
    QString text;
};

class EditorWidgetTest : public ::testing::Test {
protected:
    std::unique_ptr<EditorWidget> make_tab() {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        return tab;
    }

    void record_lsp(EditorWidget& tab) {
        QObject::connect(&tab, &EditorWidget::lspSync, [this](int kind, const QString& path, const QString& text) {
            lsp_.push_back({kind, path, text});
        });
    }

    std::vector<int> lsp_kinds() const {
        std::vector<int> kinds;
        for (const LspEvent& e : lsp_) kinds.push_back(e.kind);
        return kinds;
    }

    static QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
    std::vector<LspEvent> lsp_;
};

TEST_F(EditorWidgetTest, FreshTabHoldsAnEmptyCleanUntitledDocumentUnderItsBanners) {
    auto tab = make_tab();
    ASSERT_NE(tab->document(), nullptr);
    EXPECT_EQ(tab->document()->table.size(), 0u);
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_TRUE(tab->path_empty());
    EXPECT_EQ(tab->document()->mode, editor::DocumentMode::Normal);
    EXPECT_EQ(tab->view()->document(), tab->document());
    EXPECT_EQ(tab->view()->controller(), tab->edit_controller());
    EXPECT_EQ(tab->focusProxy(), tab->view());

    QLayout* layout = tab->layout();
    ASSERT_EQ(layout->count(), 2) << "the find bar and two banners are built when first needed";
    EXPECT_NE(qobject_cast<zun_app::BigFileBanner*>(layout->itemAt(0)->widget()), nullptr);
    // The banners built later take their fixed places above the pages.
    emit tab->externalFileDeleted();
    ASSERT_EQ(layout->count(), 3);
    EXPECT_NE(qobject_cast<zun_app::ExternalChangeBanner*>(layout->itemAt(0)->widget()), nullptr);
    ASSERT_NE(tab->recovery_banner(), nullptr);
    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(0)->widget(), tab->recovery_banner());
    EXPECT_NE(qobject_cast<zun_app::ExternalChangeBanner*>(layout->itemAt(1)->widget()), nullptr);
    EXPECT_NE(qobject_cast<zun_app::BigFileBanner*>(layout->itemAt(2)->widget()), nullptr);
    layout->itemAt(1)->widget()->hide();
    auto* stack = qobject_cast<QStackedWidget*>(layout->itemAt(3)->widget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->widget(0), tab->view());
    EXPECT_EQ(stack->count(), 1) << "the plain preview is built when the preview first opens";
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    tab->show_find_bar();
    tab->hide_find_bar();
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(4)->widget(), tab->find_bar());

    tab->show();
    for (int i = 0; i < layout->count(); ++i) {
        EXPECT_EQ(layout->itemAt(i)->widget()->isVisible(), i == 3) << "item " << i;
    }
    EXPECT_FALSE(tab->preview_active());
}

TEST_F(EditorWidgetTest, LoadOutcomes) {
    const std::string first = "first line\r\nзначение — 値 🙂\r\n";
    const auto good = dir_.write("good.txt", first);
    const auto odd = dir_.write("odd.txt", "odd");  // three bytes cannot be UTF-16
    const auto folder = dir_.path("folder");
    std::filesystem::create_directory(folder);
    const auto fifo = dir_.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    auto tab = make_tab();
    ASSERT_EQ(tab->load_file(good, TextEncoding::Utf8), EditorWidget::kLoaded);
    const std::string shown = text_of(*tab);
    EXPECT_EQ(shown, "first line\nзначение — 値 🙂\n");
    EXPECT_EQ(tab->current_eol(), editor::EolKind::Crlf);
    EXPECT_EQ(tab->document()->language, "txt");

    struct Case {
        const char* name;
        std::filesystem::path path;
        std::optional<TextEncoding> encoding;
        int expected;
    };
    const Case cases[] = {
        {"undecodable under a forced encoding", odd, TextEncoding::Utf16Le, EditorWidget::kCannotDecode},
        {"missing", dir_.path("missing.txt"), std::nullopt, EditorWidget::kLoadFailed},
        {"folder", folder, std::nullopt, EditorWidget::kLoadFailed},
        {"fifo", fifo, std::nullopt, EditorWidget::kLoadFailed},
    };
    for (const Case& c : cases) {
        editor::Document* before = tab->document();
        EXPECT_EQ(tab->load_file(c.path, c.encoding), c.expected) << c.name;
        EXPECT_EQ(tab->document(), before) << c.name;
        EXPECT_EQ(text_of(*tab), shown) << c.name;
        EXPECT_EQ(tab->current_path(), good) << c.name;
        EXPECT_EQ(tab->current_encoding(), TextEncoding::Utf8) << c.name;
        EXPECT_EQ(tab->forced_encoding(), TextEncoding::Utf8) << c.name;
    }
    EXPECT_FALSE(tab->load_file(dir_.path("missing.txt")));
    EXPECT_TRUE(tab->load_file(odd)) << "without the forced encoding it is detected";
    EXPECT_EQ(text_of(*tab), "odd");
}

TEST_F(EditorWidgetTest, AnExceptionDuringTheLoadKeepsThePreviousDocumentAndRestoresTheCursor) {
    const auto small = dir_.write("small.txt", "kept\n");
    const auto big = dir_.write("big.txt", mixed_lines(kFourMiB));
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(small));
    editor::Document* before = tab->document();

    struct Thrown {
        std::function<void()> thrower;
        QString warning;
    };
    const Thrown cases[] = {
        {[] { throw std::runtime_error("disk on fire"); }, "EditorWidget::load_file failed: disk on fire"},
        {[] { throw 7; }, "EditorWidget::load_file failed: unknown exception"},
    };
    for (const Thrown& c : cases) {
        tab->set_load_probe(c.thrower);
        zun_test::QtMessageCapture messages;
        EXPECT_EQ(tab->load_file(big, std::nullopt), EditorWidget::kLoadFailed);
        EXPECT_TRUE(messages.warnings().contains(c.warning)) << messages.warnings().join('|').toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(tab->document(), before);
        EXPECT_EQ(text_of(*tab), "kept\n");
        EXPECT_EQ(tab->current_path(), small);
    }
}

TEST_F(EditorWidgetTest, ForcedEncodingIsReusedForTheSameFileAndForgottenForAnother) {
    const auto latin = dir_.write("latin.txt", "h\xC3\xA9llo\n");  // UTF-8 bytes of "héllo"
    const auto other = dir_.write("other.txt", "caf\xC3\xA9\n");
    auto tab = make_tab();

    ASSERT_EQ(tab->load_file(latin, TextEncoding::Windows1252), EditorWidget::kLoaded);
    EXPECT_EQ(text_of(*tab), "hÃ©llo\n");
    ASSERT_EQ(tab->load_file(latin, std::nullopt), EditorWidget::kLoaded);
    EXPECT_EQ(tab->current_encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(text_of(*tab), "hÃ©llo\n");
    EXPECT_EQ(tab->forced_encoding(), TextEncoding::Windows1252);

    ASSERT_EQ(tab->load_file(other, std::nullopt), EditorWidget::kLoaded);
    EXPECT_EQ(tab->current_encoding(), TextEncoding::Utf8);
    EXPECT_EQ(text_of(*tab), "café\n");
    EXPECT_FALSE(tab->forced_encoding().has_value());
}

TEST_F(EditorWidgetTest, LargeFilesAnnounceTheirOpeningUnderTheWaitCursor) {
    struct Seen {
        QString message;
        bool wait_cursor = false;
    };
    for (const uint64_t size : {kFourMiB, kFourMiB - 1}) {
        const auto path = dir_.write("edge.txt", mixed_lines(size));
        ASSERT_EQ(std::filesystem::file_size(path), size);
        auto tab = make_tab();
        std::vector<Seen> seen;
        QObject::connect(tab.get(), &EditorWidget::statusMessage, [&](const QString& text) {
            const QCursor* cursor = QApplication::overrideCursor();
            seen.push_back({text, cursor != nullptr && cursor->shape() == Qt::WaitCursor});
        });
        ASSERT_TRUE(tab->load_file(path));
        if (size == kFourMiB) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].message, QStringLiteral("Opening edge.txt…"));
            EXPECT_TRUE(seen[0].wait_cursor);
            EXPECT_EQ(tab->document()->mode, editor::DocumentMode::LargeText);
        } else {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(tab->document()->mode, editor::DocumentMode::Normal);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(EditorWidgetTest, ASecondLoadRestoresTheCachedIndexAndMovesTheSmallMappingIntoMemory) {
    const auto path = dir_.write("cached.log", mixed_lines(uint64_t{6} << 20));
    const auto record = QFileInfo(zun_app::SidecarStore::sidecar_file_for(q(path)));
    {
        auto tab = make_tab();
        tab->show();
        ASSERT_TRUE(tab->load_file(path));
        EXPECT_EQ(tab->document()->mode, editor::DocumentMode::LargeText);
        EXPECT_TRUE(tab->document()->table.is_mapped());
        EXPECT_NE(tab->sidecar_key(), editor::SidecarKey{});
        ASSERT_TRUE(zun_test::wait_until([&] { return !tab->document()->table.is_progressive(); }, 60000));
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(QFileInfo::exists(record.filePath()));
    }
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    EXPECT_FALSE(tab->document()->table.is_progressive()) << "the index came from the cache";
    EXPECT_FALSE(tab->document()->table.is_mapped()) << "a complete index below 64 MiB is read into memory";
    EXPECT_EQ(text_of(*tab), mixed_lines(uint64_t{6} << 20));
}

TEST_F(EditorWidgetTest, TheCacheSettingOffLeavesTheIndexToTheBackground) {
    zun_app::SettingsStore::instance().setValue("settings/file/indexCache", false);
    const auto path = dir_.write("uncached.log", mixed_lines(uint64_t{5} << 20));
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    EXPECT_EQ(tab->sidecar_key(), editor::SidecarKey{});
}

TEST_F(EditorWidgetTest, TheBaseFingerprintMatchesTheFileWithUnixEpochMilliseconds) {
    const auto path = dir_.write("base.txt", "base text ✓\n");
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    EXPECT_TRUE(tab->base_pending());
    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->base_pending(); }, 10000));
    ASSERT_TRUE(tab->base().has_value());
    EXPECT_EQ(tab->base(), editor::recovery::fingerprint_of(path));
    EXPECT_EQ(tab->base()->mtime_ms, QFileInfo(q(path)).lastModified().toMSecsSinceEpoch());
    const auto stamp = editor::recovery::stamp_of(path);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->mtime_ms, tab->base()->mtime_ms);
    EXPECT_EQ(stamp->size, tab->base()->size);
}

// A fingerprint job that waits for the test before it computes.
class GatedJob {
public:
    std::optional<editor::recovery::Fingerprint> operator()(const std::filesystem::path& path) {
        ++started_;
        door_.wait();
        auto result = editor::recovery::fingerprint_of(path);
        if (result) result->hash = 42;  // recognisable
        return result;
    }
    bool wait_started(int n) {
        return zun_test::wait_until([&] { return started_.load() >= n; }, 10000);
    }
    void open() { door_.open(); }

private:
    zun_test::Gate door_;
    std::atomic<int> started_{0};
};

TEST_F(EditorWidgetTest, AnOlderFingerprintJobsResultIsDropped) {
    const auto path = dir_.write("jobs.txt", "jobs\n");
    auto gate = std::make_shared<GatedJob>();
    auto tab = make_tab();
    tab->set_fingerprint_job([gate](const std::filesystem::path& p) { return (*gate)(p); });
    ASSERT_TRUE(tab->load_file(path));
    ASSERT_TRUE(gate->wait_started(1));

    tab->set_fingerprint_job(&editor::recovery::fingerprint_of);
    tab->capture_base_fingerprint();
    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->base_pending(); }, 10000));
    ASSERT_TRUE(tab->base().has_value());
    const uint64_t real_hash = tab->base()->hash;
    EXPECT_NE(real_hash, 42u);

    gate->open();
    QThreadPool::globalInstance()->waitForDone();
    zun_test::wait_until([] { return false; }, 100);
    ASSERT_TRUE(tab->base().has_value());
    EXPECT_EQ(tab->base()->hash, real_hash);
}

TEST_F(EditorWidgetTest, AFileChangedDuringTheJobLeavesNoBaseAndADirtyTabCapturesAgain) {
    const auto path = dir_.write("changing.txt", "before\n");
    auto tab = make_tab();
    tab->set_fingerprint_job([](const std::filesystem::path& p) {
        std::ofstream(p, std::ios::app) << "appended meanwhile\n";
        return editor::recovery::fingerprint_of(p);
    });
    ASSERT_TRUE(tab->load_file(path));
    tab->edit_controller()->type_text(QStringLiteral("ж"));
    int captures = 0;
    QObject::connect(tab.get(), &EditorWidget::contentChanged, [&] { ++captures; });
    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->base_pending(); }, 10000));
    EXPECT_FALSE(tab->base().has_value());
    EXPECT_EQ(captures, 1);
}

TEST_F(EditorWidgetTest, HugeSliceDocumentsStartNoFingerprintJob) {
    const auto path = dir_.path("huge.bin");
    {
        std::ofstream out(path, std::ios::binary);
        out << "head\n";
    }
    std::filesystem::resize_file(path, uint64_t{1} << 30);  // sparse
    std::atomic<int> jobs{0};
    auto tab = make_tab();
    tab->set_fingerprint_job([&jobs](const std::filesystem::path& p) {
        ++jobs;
        return editor::recovery::fingerprint_of(p);
    });
    ASSERT_TRUE(tab->load_file(path));
    EXPECT_EQ(tab->document()->mode, editor::DocumentMode::HugeSlice);
    EXPECT_FALSE(tab->base_pending());
    EXPECT_FALSE(tab->view()->word_wrap());

    const auto small = dir_.write("small.txt", "small\n");
    ASSERT_TRUE(tab->load_file(small));
    EXPECT_TRUE(tab->base_pending()) << "the next, smaller file gets its job";
    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->base_pending(); }, 10000));
    EXPECT_EQ(jobs.load(), 1);
}

class ReaderPluginTest : public EditorWidgetTest {
protected:
    void SetUp() override {
        reader_ = plugins_.load_one(stage_plugin(dir_.path(), ZUN_FIXTURE_READER_PLUGIN));
        ASSERT_NE(reader_, nullptr);
        free_count_ = reinterpret_cast<int (*)()>(::dlsym(reader_->handle, "fixture_free_count"));
        ASSERT_NE(free_count_, nullptr);
    }
    const editor::LoadedPlugin* reader_ = nullptr;
    int (*free_count_)() = nullptr;
};

TEST_F(ReaderPluginTest, AReaderSuppliesTheTextAndTheExtensionAsLanguage) {
    const auto table = dir_.write("Table.CSV", "name,город\r\nemoji,🙂\r\n");
    auto tab = make_tab();
    const int freed = free_count_();
    ASSERT_EQ(tab->load_file(table, std::nullopt), EditorWidget::kLoaded);
    EXPECT_EQ(free_count_(), freed + 1) << "the reader ran";
    EXPECT_EQ(tab->document()->language, "csv");
    EXPECT_EQ(tab->current_path(), table);
    EXPECT_EQ(text_of(*tab), "name,город\nemoji,🙂\n");
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_EQ(tab->sidecar_key(), editor::SidecarKey{});

    // A reader's failure other than decoding falls back to the engine.
    const auto failing = dir_.write("failing.csv", "FAIL,1\n");
    ASSERT_EQ(tab->load_file(failing, std::nullopt), EditorWidget::kLoaded);
    EXPECT_EQ(text_of(*tab), "FAIL,1\n");
}

TEST_F(ReaderPluginTest, TheReadersCannotDecodeGivesTwoAndLargeFilesBypassIt) {
    const auto odd = dir_.write("odd.csv", "abc");  // odd length: not UTF-16
    auto tab = make_tab();
    const int freed = free_count_();
    EXPECT_EQ(tab->load_file(odd, TextEncoding::Utf16Le), EditorWidget::kCannotDecode);
    EXPECT_TRUE(tab->path_empty());

    const auto big = dir_.write("big.csv", mixed_lines(kFourMiB));
    ASSERT_EQ(tab->load_file(big, std::nullopt), EditorWidget::kLoaded);
    EXPECT_EQ(free_count_(), freed) << "the reader never ran";
    EXPECT_EQ(tab->document()->mode, editor::DocumentMode::LargeText);
    EXPECT_TRUE(tab->document()->table.is_mapped());
    EXPECT_EQ(tab->document()->language, "csv");
}

TEST_F(EditorWidgetTest, LspNoticesFollowLoadsEditsAndClosing) {
    const auto path = dir_.write("code.cpp", "int main() {}\n");
    auto tab = make_tab();
    record_lsp(*tab);
    tab->set_lsp_wanted([](const QString&) { return true; });

    ASSERT_TRUE(tab->load_file(path));
    ASSERT_EQ(lsp_kinds(), (std::vector<int>{0}));
    EXPECT_EQ(lsp_[0].path, q(path));
    EXPECT_EQ(lsp_[0].text, QStringLiteral("int main() {}\n"));

    lsp_.clear();
    ASSERT_TRUE(tab->load_file(path));
    ASSERT_EQ(lsp_kinds(), (std::vector<int>{2, 0}));
    EXPECT_EQ(lsp_[0].path, q(path));
    EXPECT_TRUE(lsp_[0].text.isEmpty());

    lsp_.clear();
    for (const char* typed : {"a", "б", "ç", "d", "€", "f", "漢", "h", "🙂", "j"}) {
        tab->edit_controller()->type_text(QString::fromUtf8(typed));
    }
    EXPECT_TRUE(lsp_.empty()) << "nothing before the pause";
    ASSERT_TRUE(zun_test::wait_until([&] { return !lsp_.empty(); }, 10000));
    zun_test::wait_until([] { return false; }, 600);
    ASSERT_EQ(lsp_kinds(), (std::vector<int>{1}));
    EXPECT_EQ(lsp_[0].path, q(path));
    EXPECT_EQ(lsp_[0].text, QString::fromStdString(text_of(*tab)));
    EXPECT_EQ(text_of(*tab), "aбçd€f漢h🙂jint main() {}\n");

    lsp_.clear();
    bool document_alive_at_close = false;
    EditorWidget* closing = tab.get();
    QObject::connect(closing, &EditorWidget::lspSync, [&](int kind, const QString&, const QString&) {
        if (kind == EditorWidget::kLspClosed) document_alive_at_close = closing->document()->table.size() > 0;
    });
    tab.reset();
    ASSERT_EQ(lsp_kinds(), (std::vector<int>{2}));
    EXPECT_TRUE(lsp_[0].text.isEmpty());
    EXPECT_TRUE(document_alive_at_close);
}

TEST_F(EditorWidgetTest, WithoutAServerForThePathOnlyCloseNoticesGoOut) {
    const auto path = dir_.write("notes.txt", "notes\n");
    const auto big = dir_.write("big.txt", mixed_lines(kFourMiB));
    auto tab = make_tab();
    record_lsp(*tab);
    ASSERT_TRUE(tab->load_file(path));
    tab->edit_controller()->type_text(QStringLiteral("x"));
    zun_test::wait_until([] { return false; }, 600);
    EXPECT_TRUE(lsp_.empty());
    ASSERT_TRUE(tab->load_file(path));
    EXPECT_EQ(lsp_kinds(), (std::vector<int>{2}));

    // A server that takes every path still gets no copy of a large document.
    lsp_.clear();
    tab->set_lsp_wanted([](const QString&) { return true; });
    ASSERT_TRUE(tab->load_file(big));
    EXPECT_EQ(lsp_kinds(), (std::vector<int>{2}));
    tab->edit_controller()->type_text(QStringLiteral("y"));
    zun_test::wait_until([] { return false; }, 600);
    EXPECT_EQ(lsp_kinds(), (std::vector<int>{2}));
}

TEST_F(EditorWidgetTest, AnUntitledTabTellsTheLanguageServerNothing) {
    auto tab = make_tab();
    record_lsp(*tab);
    tab->set_lsp_wanted([](const QString&) { return true; });
    for (int i = 0; i < 10; ++i) tab->edit_controller()->type_text(QStringLiteral("é"));
    zun_test::wait_until([] { return false; }, 600);
    tab.reset();
    EXPECT_TRUE(lsp_.empty());
}

TEST_F(EditorWidgetTest, TheFragmentLookKeepsSoftWrapOff) {
    const auto path = dir_.write("wrap.txt", std::string(100000, 'w') + "\n");
    auto plain = make_tab();
    auto fragment = make_tab();
    fragment->set_fragment_look(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    zun_app::SettingsStore::instance().setValue("settings/editor/wordWrap", true);
    EXPECT_TRUE(plain->view()->word_wrap());
    EXPECT_FALSE(fragment->view()->word_wrap());
    ASSERT_TRUE(plain->load_file(path));
    ASSERT_TRUE(fragment->load_file(path));
    EXPECT_TRUE(plain->view()->word_wrap());
    EXPECT_FALSE(fragment->view()->word_wrap());
}

TEST_F(EditorWidgetTest, StartNewDocumentEmptiesTheTextInTheGivenEncoding) {
    auto tab = make_tab();
    tab->edit_controller()->type_text(QStringLiteral("draft"));
    ASSERT_TRUE(tab->is_dirty());
    tab->start_new_document(TextEncoding::Windows1251);
    EXPECT_EQ(tab->document()->table.size(), 0u);
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_EQ(tab->current_encoding(), TextEncoding::Windows1251);
    EXPECT_TRUE(tab->path_empty());
}

TEST_F(EditorWidgetTest, CaretMovesReportTheOneBasedLineAndCodePointColumn) {
    auto tab = make_tab();
    std::vector<std::pair<int, int>> positions;
    QObject::connect(tab.get(), &EditorWidget::cursorPositionChanged,
                     [&](int line, int col) { positions.emplace_back(line, col); });
    tab->edit_controller()->type_text(QString::fromUtf8("ж🙂"));
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), std::make_pair(1, 3));
    tab->edit_controller()->insert_newline();
    tab->edit_controller()->type_text(QString::fromUtf8("שלום"));
    EXPECT_EQ(positions.back(), std::make_pair(2, 5));
}

TEST_F(EditorWidgetTest, TheBannersReloadOnlyAFileWithAPath) {
    auto tab = make_tab();
    QStringList messages;
    QObject::connect(tab.get(), &EditorWidget::statusMessage, [&](const QString& m) { messages << m; });
    emit tab->externalFileDeleted();  // the banner is built when it first speaks
    auto* banner = tab->findChild<zun_app::ExternalChangeBanner*>();
    ASSERT_NE(banner, nullptr);
    emit banner->reloadRequested();
    EXPECT_TRUE(messages.isEmpty());

    const auto path = dir_.write("reload.txt", "one\n");
    ASSERT_TRUE(tab->load_file(path));
    dir_.write("reload.txt", "two\n");
    emit banner->reloadRequested();
    EXPECT_EQ(messages, QStringList{QStringLiteral("File reloaded")});
    EXPECT_EQ(text_of(*tab), "two\n");

    std::filesystem::remove(path);
    emit banner->reloadRequested();
    EXPECT_EQ(messages.size(), 1) << "a failed reload says nothing";
    EXPECT_EQ(text_of(*tab), "two\n");
}

TEST_F(EditorWidgetTest, DestroyingATabWhileItsJobsRunIsSafe) {
    const auto path = dir_.write("busy.log", mixed_lines(uint64_t{8} << 20));
    auto gate = std::make_shared<GatedJob>();
    for (int round = 0; round < 3; ++round) {
        auto tab = make_tab();
        tab->show();
        tab->set_fingerprint_job([gate](const std::filesystem::path& p) { return (*gate)(p); });
        ASSERT_TRUE(tab->load_file(path));
        tab->edit_controller()->type_text(QStringLiteral("ü"));
        QCoreApplication::processEvents();
        tab.reset();
    }
    gate->open();
    QThreadPool::globalInstance()->waitForDone();
    zun_test::wait_until([] { return false; }, 100);
}

}  // namespace
