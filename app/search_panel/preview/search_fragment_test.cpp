// The result preview over real files: loads kept for an unchanged file,
// matches found again in a changed one, steps, rich-document extraction
// cancelled by a newer selection, edit keys kept from the window, a hand
// scroll kept while a large file is indexed, and files that cannot be shown.
#include "app/search_panel/preview/search_fragment.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/text_view.h"
#include "editor/document/document.h"
#include "editor/plugins/plugin_manager.h"

namespace {

namespace fs = std::filesystem;
using zun_app::FragmentTarget;
using zun_app::MatchSpan;
using zun_app::SearchFragment;

constexpr int kWaitMs = 120'000;

void write_file(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void set_mtime(const QString& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
}

// A target as the search saw the file now.
FragmentTarget target_for(const QString& path, int line, QList<MatchSpan> spans, const QString& query = "needle",
                          bool texts = false) {
    struct stat st {};
    ::stat(path.toUtf8().constData(), &st);
    const int64_t ms = (int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec) / 1'000'000;
    return FragmentTarget{{path, "dir", int64_t(st.st_size), ms, texts}, line, std::move(spans), query, false, false, false};
}

class SearchFragmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        fragment = std::make_unique<SearchFragment>(plugins);
        fragment->resize(700, 400);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString label(const char* name) const { return fragment->findChild<QLabel*>(name)->text(); }
    bool enabled(const char* name) const { return fragment->findChild<QToolButton*>(name)->isEnabled(); }

    QTemporaryDir dir;
    editor::PluginManager plugins;
    std::unique_ptr<SearchFragment> fragment;
};

const std::string kText =
    "первая строка\n"
    "שלום needle 😀 needle\n"
    "中文 needle\n"
    "needle one needle two needle three\n";

TEST_F(SearchFragmentTest, AnUnchangedFileIsLoadedOnceAndAChangedOneAgain) {
    const QString file = path("text.txt");
    write_file(file, kText);
    fragment->show_target(target_for(file, 2, {{7, 6}}));
    EXPECT_EQ(fragment->loads(), 1);
    EXPECT_EQ(fragment->page(), 0);
    EXPECT_EQ(label("position"), "3:4");
    EXPECT_EQ(fragment->editor()->marked_line(), 2);

    fragment->show_target(target_for(file, 1, {{9, 6}, {21, 6}}));
    EXPECT_EQ(fragment->loads(), 1);
    EXPECT_EQ(fragment->hits(), (QList<QPair<int, int>>{{5, 6}, {15, 6}}));

    // Changed on disk: loaded again and highlighted where the query matches now.
    const FragmentTarget old = target_for(file, 2, {{7, 6}});
    write_file(file, "первая строка\nline\nnew needle here 中文 needle\n");
    set_mtime(file, 1'500'000'000);
    fragment->show_target(old);
    EXPECT_EQ(fragment->loads(), 2);
    EXPECT_EQ(fragment->hits(), (QList<QPair<int, int>>{{4, 6}, {19, 6}}));
    EXPECT_EQ(label("count"), "1 of 2");
}

TEST_F(SearchFragmentTest, StepsAndTheFileRow) {
    const QString file = path("steps.txt");
    write_file(file, kText);
    struct Case {
        const char* name;
        int line;
        QList<MatchSpan> spans;
        QString position;
        QString count;
        bool stepping;
        int marked;
    };
    const Case cases[] = {
        {"file row", -1, {}, "1:1", "", false, -1},
        {"one hit", 2, {{7, 6}}, "3:4", "1 of 1", false, 2},
        {"past the end", 40, {{0, 6}}, "5:1", "", false, -1},
        {"three hits", 3, {{0, 6}, {11, 6}, {22, 6}}, "4:1", "1 of 3", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fragment->show_target(target_for(file, c.line, c.spans));
        EXPECT_EQ(label("position"), c.position);
        EXPECT_EQ(label("count"), c.count);
        EXPECT_EQ(enabled("prev"), c.stepping);
        EXPECT_EQ(enabled("next"), c.stepping);
        EXPECT_EQ(fragment->editor()->marked_line(), c.marked);
    }
    // Next from the third goes to the first; previous from the first to the third.
    fragment->step(1);
    fragment->step(1);
    EXPECT_EQ(label("count"), "3 of 3");
    EXPECT_EQ(label("position"), "4:23");
    fragment->step(1);
    EXPECT_EQ(label("count"), "1 of 3");
    fragment->step(-1);
    EXPECT_EQ(label("count"), "3 of 3");

    QSignalSpy open(fragment.get(), &SearchFragment::openRequested);
    fragment->findChild<QToolButton*>("open")->click();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0], (QVariantList{file, 3, 22}));
}

TEST_F(SearchFragmentTest, ANewSelectionCancelsAnExtractionAndDropsItsLateResult) {
    std::atomic<bool> slow_cancelled{false};
    std::atomic<bool> slow_started{false};
    fragment->set_extractor(editor::TextExtractor{
        [](const fs::path&) { return true; },
        [&](const fs::path& p, std::string_view, const std::function<bool()>& cancel) -> std::optional<std::string> {
            if (p.filename() == "slow.epub") {
                slow_started = true;
                while (!cancel()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                slow_cancelled = true;
                return std::string("late text\nneedle");
            }
            return std::string("first line\nfast needle text\n");
        }});
    const QString slow = path("slow.epub");
    const QString fast = path("fast.epub");
    write_file(slow, "PK slow");
    write_file(fast, "PK fast");
    fragment->show_target(target_for(slow, 1, {{0, 6}}, "needle", true));
    EXPECT_EQ(fragment->page(), 1);
    EXPECT_FALSE(enabled("next"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow_started.load(); }, kWaitMs));
    fragment->show_target(target_for(fast, 1, {{5, 6}}, "needle", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fragment->extracted()->toPlainText().startsWith("first"); }, kWaitMs));
    EXPECT_TRUE(slow_cancelled.load());
    EXPECT_EQ(label("position"), "2:6");
    // The late result arrives (if at all) before this and changes nothing.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(fragment->extracted()->toPlainText(), "first line\nfast needle text\n");
    EXPECT_EQ(fragment->target().file.path, fast);

    // A rich file over 64 MiB is not read at all.
    const QString huge = path("huge.epub");
    write_file(huge, "PK");
    fs::resize_file(huge.toStdString(), (uint64_t{64} << 20) + 1);
    fragment->show_target(target_for(huge, 0, {}, "needle", true));
    EXPECT_EQ(fragment->page(), 2);
    EXPECT_EQ(label("unavailable"), "File unavailable");
}

TEST_F(SearchFragmentTest, EditKeysDoNothingAndReachNoWindowShortcut) {
    QWidget window;
    auto* holder = new QWidget(&window);
    fragment->setParent(holder);
    int fired = 0;
    for (const auto key : {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
                           QKeySequence::Delete, QKeySequence::Copy, QKeySequence::SelectAll}) {
        auto* action = new QAction(&window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, [&] { ++fired; });
        window.addAction(action);
    }
    window.resize(700, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString file = path("keys.txt");
    write_file(file, kText);
    fragment->show_target(target_for(file, 1, {{11, 6}}));
    QWidget* view = fragment->editor()->view();
    view->setFocus();
    QApplication::clipboard()->setText("before");
    const std::string before = fragment->editor()->document()->table.substr(0, 1000);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Key k : {Key{Qt::Key_X, Qt::ControlModifier}, Key{Qt::Key_V, Qt::ControlModifier},
                        Key{Qt::Key_Z, Qt::ControlModifier}, Key{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                        Key{Qt::Key_Delete, Qt::NoModifier}}) {
        QTest::keyClick(view, k.key, k.modifiers);
    }
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(fragment->editor()->document()->table.substr(0, 1000), before);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(fragment->has_selection());
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kText);
    fragment->setParent(nullptr);
}

TEST_F(SearchFragmentTest, UnshowableFilesGiveTheUnavailablePage) {
    const QString fifo = path("fifo.txt");
    const QString binary = path("binary.bin");
    const QString odd = path("odd16.txt");
    static const char kBinary[] = "needle\0\0\0\x01\x02\x03 binary";
    write_file(binary, std::string(kBinary, sizeof kBinary - 1));
    write_file(odd, std::string("\xFF\xFEn\0e\0e", 7));
    const QString name = path("<b>bold<i> & co.txt");
    write_file(name, kText);
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {{"missing", path("gone.txt")}, {"fifo", fifo},       {"binary", binary},
                          {"undecodable", odd},          {"folder", dir.path()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(fifo, kText);
        FragmentTarget target = target_for(c.path == fifo ? fifo : name, 1, {{11, 6}});
        target.file.path = c.path;
        if (c.path == fifo) {
            QFile::remove(fifo);
            ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
        }
        fragment->show_target(target);  // returns: nothing blocks on the FIFO
        EXPECT_EQ(fragment->page(), 2);
        EXPECT_EQ(label("unavailable"), "File unavailable");
        EXPECT_EQ(label("count"), "");
        QFile::remove(fifo);
    }
    // The name label is plain text, whatever the file is called.
    fragment->show_target(target_for(name, 1, {{11, 6}}));
    const auto* label_widget = fragment->findChild<QLabel*>("name");
    EXPECT_EQ(label_widget->textFormat(), Qt::PlainText);
    EXPECT_EQ(label_widget->text(), "<b>bold<i> & co.txt");
    fragment->clear();
    EXPECT_EQ(fragment->page(), 2);
    EXPECT_EQ(label("unavailable"), "");
    EXPECT_EQ(label("name"), "");
}

TEST_F(SearchFragmentTest, ALongLineIsShownAsAWindowWithItsTrueColumn) {
    std::string line;
    while (line.size() < 150'000) line += "мир 中 😀 ";
    const uint64_t column = line.size();
    line += "needle" + std::string(60'000, 'z');
    const QString file = path("long.txt");
    write_file(file, "first\n" + line + "\nlast\n");
    fragment->show_target(target_for(file, 1, {{uint32_t(column), 6}}));
    const int true_column = int(QString::fromUtf8(line.substr(0, column).c_str()).size());
    EXPECT_EQ(label("position"), QStringLiteral("2:%1").arg(true_column + 1));
    const QString shown = fragment->editor_line(1);
    EXPECT_LE(shown.toUtf8().size(), 2 * 1024 + 16);
    ASSERT_EQ(fragment->hits().size(), 1);
}

// Large files: mapped and indexed in the background, as in a tab.
class LargeFragmentTest : public SearchFragmentTest {
protected:
    void SetUp() override {
        SearchFragmentTest::SetUp();
        std::string text;
        text.reserve(kSize + 64);
        while (text.size() < kSize) text += "a log line of the big file 🙂 with a needle in it\n";
        file_ = path("big.log");
        write_file(file_, text);
    }
    static constexpr uint64_t kSize = (uint64_t{64} << 20) + 4096;
    static constexpr uint32_t kColumn = 39;  // bytes before "needle"
    QString file_;
};

TEST_F(LargeFragmentTest, AHandScrollDuringIndexingIsKept) {
    fragment->show();
    fragment->show_target(target_for(file_, 5, {{kColumn, 6}}));
    ASSERT_TRUE(fragment->follows_index()) << "indexing ended before the first look";
    QSignalSpy finalized(fragment->editor(), &zun_app::EditorWidget::indexFinalized);
    zun_app::TextView* view = fragment->editor()->view();
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_FALSE(fragment->follows_index());
    const uint32_t placed = view->first_visible_line();
    ASSERT_TRUE(finalized.size() > 0 || finalized.wait(kWaitMs));
    EXPECT_EQ(view->first_visible_line(), placed);
    EXPECT_EQ(label("position"), "6:38");  // 🙂 is two UTF-16 units
}

TEST_F(LargeFragmentTest, AMappedFileCutUnderThePreviewFreezesIt) {
    fragment->show_target(target_for(file_, 3, {{kColumn, 6}}));
    ASSERT_TRUE(fragment->editor()->document()->table.is_mapped());
    fs::resize_file(file_.toStdString(), kSize / 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fragment->editor()->frozen_by_disk_change(); }, kWaitMs));
    // Lines in the part that is gone read as empty; nothing faults.
    fragment->show_target(target_for(file_, 3, {{kColumn, 6}}));
    EXPECT_EQ(fragment->page(), 0);
}

TEST_F(SearchFragmentTest, AFarMatchInAMappedLineGetsItsColumnOffTheGuiThread) {
    // A 2 MiB first line with its match 1.5 MiB in, in a file large enough
    // to stay mapped.
    std::string text;
    while (text.size() < (uint64_t{3} << 19)) text += "мир 中 😀 ";
    const uint64_t column = text.size();
    const int true_column = int(QString::fromUtf8(text.c_str()).size());
    text += "needle" + std::string((uint64_t{1} << 19), 'z') + "\n";
    while (text.size() < (uint64_t{64} << 20) + 4096) text += "a padding line of the mapped file\n";
    const QString file = path("far.txt");
    write_file(file, text);
    fragment->show_target(target_for(file, 0, {{uint32_t(column), 6}}));
    ASSERT_TRUE(fragment->editor()->document()->table.is_mapped());
    EXPECT_LE(fragment->editor_line(0).toUtf8().size(), 2 * 1024 + 16);
    fragment->show_target(target_for(file, 0, {{uint32_t(column), 6}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("position").contains(QLatin1Char(':')); }, kWaitMs));
    EXPECT_EQ(label("position"), QStringLiteral("1:%1").arg(true_column + 1));
    EXPECT_EQ(label("count"), "1 of 1");
}

}  // namespace
