#include "app/format_views/pdf/pdf_viewer_widget.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <sys/stat.h>

#include "app/editor_tab/find/find_bar.h"
#include "app/format_views/pdf/linked_pdf_view.h"
#include "app/format_views/pdf/pdf_page_list.h"
#include "app/format_views/pdf/pdf_page_search_model.h"
#include "app/format_views/pdf/pdf_props_popover.h"
#include "app/format_views/pdf/pdf_props_reading.h"
#include "app/format_views/pdf/pdf_toolbar.h"
#include "app/format_views/zoom/zoom_model.h"
#include "pdf_fixture.h"
#include "qt_pdf_leaks.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

constexpr int kWaitMs = 60000;  // generous: the machine may be loaded

QString run_tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return QStringLiteral("<failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfViewerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tab = zun_test::make_pdf_object<PdfViewerWidget>();
        tab->resize(1200, 900);
    }

    void show() {
        tab->show();
        tab->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    }

    bool load(const QString& path) {
        return zun_test::without_leak_check([&] { return tab->load_file(path.toStdString()); });
    }

    // `pages` pages of US letter; words[i] goes on page i.
    QString text_pdf(const QString& name, const std::vector<std::string>& words) {
        zun_test::PdfBuilder pdf;
        for (const std::string& word : words) {
            const int page = pdf.add_page();
            pdf.add_text(page, 72, 100, 14, word);
        }
        return zun_test::write_checked_pdf(pdf, dir, name);
    }

    QString status() const { return tab->find_bar()->findChild<QLabel*>(QStringLiteral("findCount"))->text(); }

    // Types the needle into the find bar and waits until every page was
    // searched.
    void search_for(const QString& needle) {
        QSignalSpy finished(tab->search_model(), &PdfPageSearchModel::finished);
        tab->find_bar()->setNeedle(needle);
        ASSERT_TRUE(finished.wait(kWaitMs)) << needle.toStdString();
        ASSERT_FALSE(tab->searching());
    }

    QTemporaryDir dir;
    std::unique_ptr<PdfViewerWidget> tab;
};

TEST(PdfPropsTextTest, VersionSizesPageSizeAndCreatorFollowTheirRules) {
    QByteArray at56(56, ' ');
    at56 += "%PDF-1.6";
    QByteArray at57(57, ' ');
    at57 += "%PDF-1.6";
    const struct {
        QByteArray head;
        QString version;
    } heads[] = {
        {"%PDF-1.7\n%\xE2\xE3", "1.7"},
        {at56, "1.6"},
        {at57.left(64), ""},
        {"%PDF-2", ""},
        {"%!PS-Adobe-3.0", ""},
        {"", ""},
    };
    for (const auto& c : heads) EXPECT_EQ(pdf_version_text(c.head), c.version) << c.head.toStdString();

    const struct {
        uint64_t bytes;
        QString text;
    } sizes[] = {
        {0, ""}, {512, "0.5 KB"}, {10240, "10 KB"}, {10239, "10.0 KB"}, {1048575, "1024 KB"},
        {1048576, "1.0 MB"}, {5ull << 30, "5120.0 MB"},
    };
    for (const auto& c : sizes) EXPECT_EQ(pdf_file_size_text(c.bytes), c.text) << c.bytes;

    EXPECT_EQ(pdf_page_size_text(QSizeF(595, 842)), "210 × 297 mm");
    EXPECT_EQ(pdf_page_size_text(QSizeF(612, 792)), "216 × 279 mm");

    EXPECT_EQ(pdf_created_text("", "Writer"), "Writer");
    EXPECT_EQ(pdf_created_text("3/4/24 12:00", "Writer"), "3/4/24 12:00 · Writer");
    EXPECT_EQ(pdf_created_text("3/4/24 12:00", ""), "3/4/24 12:00");
    EXPECT_EQ(pdf_date_text(QDateTime()), "");
}

TEST_F(PdfViewerWidgetTest, LoadingGathersThePropertiesOfTheFileAndShowsThemAsPlainText) {
    zun_test::PdfBuilder pdf;
    pdf.add_page(595, 842);
    pdf.add_text(0, 72, 100, 14, "Caf\xE9 report");
    pdf.add_page(612, 792);
    pdf.set_info("Title", "  <b>x</b>  ");
    pdf.set_info("Author", "Ann \xC9lise");
    pdf.set_info("Creator", "Writer");
    pdf.set_info("CreationDate", "D:20240304120000Z");
    const QString path = zun_test::write_checked_pdf(pdf, dir, QStringLiteral("отчёт.pdf"));

    zun_test::PdfBuilder undated;
    undated.add_page(595, 842);
    undated.set_info("Creator", "Writer");
    const QString undated_path = zun_test::write_checked_pdf(undated, dir, QStringLiteral("undated.pdf"));

    ASSERT_TRUE(load(path));
    const PdfDocProps& props = tab->toolbar()->doc_props();
    EXPECT_EQ(props.title, "<b>x</b>");
    EXPECT_EQ(props.author, "Ann Élise");
    const QString date = QLocale().toString(QDateTime(QDate(2024, 3, 4), QTime(12, 0), Qt::UTC).toLocalTime(),
                                            QLocale::ShortFormat);
    EXPECT_EQ(props.created, date + " · Writer");
    EXPECT_EQ(props.modified, "");
    EXPECT_EQ(props.pages, "2");
    EXPECT_EQ(props.page_size, "210 × 297 mm");
    EXPECT_EQ(props.file_size, pdf_file_size_text(QFileInfo(path).size()));
    EXPECT_FALSE(props.file_size.isEmpty());
    EXPECT_EQ(props.pdf_version, "1.7");
    EXPECT_EQ(props.engine, QStringLiteral("Qt PDF ") + qVersion());
    EXPECT_EQ(props.text_layer, "Yes");

    show();
    tab->toolbar()->open_props_popover();
    PdfPropsPopover* popover = tab->toolbar()->props_popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_FALSE(popover->rows().isEmpty());
    EXPECT_EQ(popover->rows().first().value, "<b>x</b>") << "a title is shown as it stands, never as markup";

    auto other = zun_test::make_pdf_object<PdfViewerWidget>();
    ASSERT_TRUE(zun_test::without_leak_check([&] { return other->load_file(undated_path.toStdString()); }));
    EXPECT_EQ(other->toolbar()->doc_props().created, "Writer");
    EXPECT_EQ(other->toolbar()->doc_props().text_layer, "No (scanned)");
}

TEST_F(PdfViewerWidgetTest, FilesThatCannotBeShownAreRefusedAtOnceAndChangeNothing) {
    const QString good = text_pdf(QStringLiteral("good.pdf"), {"alpha", "beta"});
    QByteArray damaged;
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        damaged = file.read(300);  // the header and the start of the objects only
    }
    const QString damaged_path = dir.filePath(QStringLiteral("damaged.pdf"));
    {
        QFile file(damaged_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    ASSERT_NE(run_tool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("user"),
                                                 QStringLiteral("owner"), QStringLiteral("256"), QStringLiteral("--"),
                                                 good, locked}),
              "<failed>");
    const QString folder = dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath(QStringLiteral("pipe.pdf"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Qt 6.4's PDF engine reports a document without pages as an error.
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(zun_test::PdfBuilder().write(empty.toStdString()));

    QSignalSpy pages(tab.get(), &PdfViewerWidget::pageChanged);
    QSignalSpy path_changed(tab.get(), &DocumentTab::pathChanged);
    for (const QString& path :
         {damaged_path, locked, folder, fifo, empty, dir.filePath(QStringLiteral("missing.pdf"))}) {
        EXPECT_FALSE(load(path)) << path.toStdString();
        EXPECT_FALSE(tab->failure_reason().empty()) << path.toStdString();
        EXPECT_TRUE(tab->path_empty());
        EXPECT_EQ(tab->page_count(), 0);
    }
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(path_changed.isEmpty());

    // The same tab loads a good file afterwards.
    ASSERT_TRUE(load(good));
    EXPECT_EQ(tab->page_count(), 2);
    EXPECT_EQ(tab->current_path(), good.toStdString());
}

TEST_F(PdfViewerWidgetTest, TheTextLayerIsFoundBehindAPictureCover) {
    const auto build = [&](const QString& name, int picture_pages, bool text_after) {
        zun_test::PdfBuilder pdf;
        for (int i = 0; i < picture_pages; ++i) pdf.add_image(pdf.add_page(), {72, 72, 400, 500});
        if (text_after) pdf.add_text(pdf.add_page(), 72, 100, 14, "Chapter one");
        return zun_test::write_checked_pdf(pdf, dir, name);
    };
    const struct {
        QString path;
        bool text_layer;
    } cases[] = {
        {build("cover.pdf", 1, true), true},
        {build("seven.pdf", 7, true), true},
        {build("scan.pdf", 3, false), false},
        {build("deep.pdf", 9, true), false},  // text only after the pages looked at
    };
    for (const auto& c : cases) {
        auto one = zun_test::make_pdf_object<PdfViewerWidget>();
        ASSERT_TRUE(zun_test::without_leak_check([&] { return one->load_file(c.path.toStdString()); }));
        EXPECT_EQ(one->has_text_layer(), c.text_layer) << c.path.toStdString();
    }

    ASSERT_TRUE(load(cases[2].path));
    show();
    tab->show_find();
    EXPECT_TRUE(tab->find_bar()->isVisible());
    EXPECT_EQ(status(), "scanned — text layer unavailable");
    EXPECT_FALSE(tab->find_bar()->findChild<QLineEdit*>(QStringLiteral("findEdit"))->isEnabled());
}

TEST_F(PdfViewerWidgetTest, JumpsClampToTheDocumentAndEveryListenerFollowsThePage) {
    std::vector<std::string> words;
    for (int i = 1; i <= 12; ++i) words.push_back("page " + std::to_string(i));
    ASSERT_TRUE(load(text_pdf(QStringLiteral("twelve.pdf"), words)));
    show();
    QSignalSpy pages(tab.get(), &PdfViewerWidget::pageChanged);
    const struct {
        int jump;
        int shown;
    } cases[] = {{6, 7}, {-5, 1}, {40, 12}, {11, 12}, {0, 1}};
    for (const auto& c : cases) {
        tab->jump_to(c.jump);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab->current_page() == c.shown; }, kWaitMs)) << c.jump;
        EXPECT_EQ(tab->page_list()->list()->currentRow(), c.shown - 1);
        EXPECT_EQ(tab->toolbar()->findChild<QLineEdit*>(QStringLiteral("pdfPageEdit"))->text(),
                  QString::number(c.shown));
    }
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last().at(0).toInt(), 1);
    EXPECT_EQ(pages.last().at(1).toInt(), 12);

    // The toolbar's page field and steps, and the page list, go through the
    // same road.
    emit tab->toolbar()->pageEntered(99);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->current_page() == 12; }, kWaitMs));
    emit tab->toolbar()->prevPage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->current_page() == 11; }, kWaitMs));
    emit tab->page_list()->pageActivated(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->current_page() == 3; }, kWaitMs));
}

TEST_F(PdfViewerWidgetTest, QuickEditsOfTheNeedleSearchOnceForTheLastOne) {
    ASSERT_TRUE(load(text_pdf(QStringLiteral("abc.pdf"), {"abc", "xyz", "ABCD abc"})));
    show();
    tab->show_find();
    QStringList searched;
    QObject::connect(tab->search_model(), &QPdfSearchModel::searchStringChanged, tab.get(), [&] {
        if (!tab->search_model()->searchString().isEmpty()) searched << tab->search_model()->searchString();
    });
    QSignalSpy finished(tab->search_model(), &PdfPageSearchModel::finished);
    for (const char* needle : {"a", "ab", "abc"}) tab->find_bar()->setNeedle(QString::fromLatin1(needle));
    EXPECT_TRUE(tab->searching());
    EXPECT_EQ(status(), "Searching…");
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(searched, QStringList{"abc"});
    EXPECT_EQ(tab->search_model()->rowCount({}), 3);
    EXPECT_EQ(status(), "1 of 3 · page 1");

    // Clearing the needle stops the search and the marks at once.
    tab->find_bar()->setNeedle(QStringLiteral("xy"));
    tab->find_bar()->setNeedle(QString());
    EXPECT_FALSE(tab->searching());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(tab->search_model()->rowCount({}), 0);
    EXPECT_EQ(tab->view()->current_result_index(), -1);
    QTest::qWait(PdfViewerWidget::kSearchDebounceMs * 2);  // a debounce that would have run
    EXPECT_EQ(searched, QStringList{"abc"});
}

TEST_F(PdfViewerWidgetTest, AMatchOnlyOnTheLastPageNeverReadsNoResultsFirst) {
    std::vector<std::string> words(20, "nothing to see here");
    words.back() = "the needle at last";
    ASSERT_TRUE(load(text_pdf(QStringLiteral("twenty.pdf"), words)));
    show();
    tab->show_find();
    QStringList seen;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, tab.get(), [&] {
        if (seen.isEmpty() || seen.last() != status()) seen << status();
    });
    sample.start(1);
    QSignalSpy finished(tab->search_model(), &PdfPageSearchModel::finished);
    tab->find_bar()->setNeedle(QStringLiteral("needle"));
    ASSERT_TRUE(finished.wait(kWaitMs));
    sample.stop();
    EXPECT_FALSE(seen.contains("No results")) << seen.join(" | ").toStdString();
    EXPECT_EQ(status(), "1 of 1 · page 20");
    EXPECT_EQ(tab->current_page(), 20);
    QList<int> tinted;
    for (int row = 0; row < tab->page_list()->page_count(); ++row)
        if (tab->page_list()->list()->item(row)->data(PdfThumbDelegate::kMatchRole).toBool()) tinted << row;
    EXPECT_EQ(tinted, QList<int>{19});

    search_for(QStringLiteral("absent"));
    EXPECT_EQ(status(), "No results");
    EXPECT_EQ(tab->search_model()->searched_pages(), 20);
}

TEST_F(PdfViewerWidgetTest, FindNextWrapsAndFindPreviousWithNoneCurrentGoesToTheLast) {
    ASSERT_TRUE(load(text_pdf(QStringLiteral("three.pdf"), {"one target", "none", "two target", "three target"})));
    show();
    tab->show_find();
    search_for(QStringLiteral("target"));
    ASSERT_EQ(tab->search_model()->rowCount({}), 3);
    EXPECT_EQ(tab->view()->current_result_index(), 0) << "the first match is shown when it arrives";
    // The window binds the same keys to its own Find Next and Go to Line:
    // inside the tab, the tab's come first.
    QAction window_find_next(QStringLiteral("Find Next"));
    window_find_next.setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::SHIFT | Qt::Key_F3),
                                   QKeySequence(Qt::CTRL | Qt::Key_G)});
    tab->addAction(&window_find_next);
    QSignalSpy window_keys(&window_find_next, &QAction::triggered);
    tab->view()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    const struct {
        Qt::KeyboardModifiers modifiers;
        int current;
        int page;
    } keys[] = {{Qt::NoModifier, 1, 3}, {Qt::NoModifier, 2, 4}, {Qt::NoModifier, 0, 1}, {Qt::ShiftModifier, 2, 4}};
    for (const auto& k : keys) {
        QTest::keyClick(tab->view(), Qt::Key_F3, k.modifiers);
        EXPECT_EQ(tab->view()->current_result_index(), k.current);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tab->current_page() == k.page; }, kWaitMs)) << k.current;
    }
    EXPECT_EQ(status(), "3 of 3 · page 4");
    QTest::keyClick(tab->view(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(tab->toolbar()->findChild<QLineEdit*>(QStringLiteral("pdfPageEdit"))->hasFocus());
    EXPECT_TRUE(window_keys.isEmpty());
    tab->view()->setFocus();
    tab->view()->set_current_result_index(-1);
    QTest::keyClick(tab->view(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(tab->view()->current_result_index(), 2);
    tab->view()->set_current_result_index(-1);
    tab->step_match(1);
    EXPECT_EQ(tab->view()->current_result_index(), 0);

    // Closing the find bar ends the search and returns to the hand tool.
    QSignalSpy tools(tab->toolbar(), &PdfToolbar::toolChanged);
    tab->close_find_bar();
    EXPECT_FALSE(tab->find_bar()->isVisible());
    EXPECT_EQ(tab->search_model()->rowCount({}), 0);
    EXPECT_EQ(tab->view()->current_result_index(), -1);
    ASSERT_EQ(tools.size(), 1);
    EXPECT_TRUE(tools.at(0).at(0).toBool());
    EXPECT_TRUE(tab->view()->pan_mode());
}

TEST_F(PdfViewerWidgetTest, FitWidthShowsItsPercentageAndAWheelNotchReturnsToACustomZoom) {
    ASSERT_TRUE(load(text_pdf(QStringLiteral("zoom.pdf"), {"one", "two"})));
    show();
    tab->view()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    QTest::keyClick(tab->view(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(tab->view()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    EXPECT_EQ(tab->zoom_model()->fit(), FitMode::Width);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->zoom_model()->zoom_percent() != 100; }, kWaitMs));
    const auto slots_now = tab->view()->page_slots();
    ASSERT_TRUE(slots_now.contains(0));
    EXPECT_EQ(tab->zoom_model()->zoom_percent(),
              ZoomModel::clamp_percent(static_cast<int>(
                  std::lround(slots_now.value(0).scale / tab->view()->screen_resolution() * 100))));
    const int fit_percent = tab->zoom_model()->zoom_percent();

    const QPointF at(200, 200);
    QWheelEvent notch(at, tab->view()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tab->view()->viewport(), &notch);
    EXPECT_EQ(tab->zoom_model()->fit(), FitMode::None);
    EXPECT_EQ(tab->view()->zoomMode(), QPdfView::ZoomMode::Custom);
    EXPECT_NEAR(tab->view()->zoomFactor() * 100, std::lround(fit_percent * 1.05), 1.0);

    QTest::keyClick(tab->view(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(tab->view()->zoomFactor(), 1.0);
    QTest::keyClick(tab->view(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(tab->view()->zoomFactor(), 1.1);
    QTest::keyClick(tab->view(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(tab->view()->zoomMode(), QPdfView::ZoomMode::FitInView);
}

TEST_F(PdfViewerWidgetTest, ExtractCarriesThePathAsGivenAndNothingBeforeALoad) {
    QSignalSpy extract(tab.get(), &PdfViewerWidget::extractRequested);
    emit tab->toolbar()->extractRequested();
    ASSERT_EQ(extract.size(), 1);
    EXPECT_EQ(extract.at(0).at(0).toString(), "");
    const QString path = text_pdf(QStringLiteral("テキスト 😀.pdf"), {"words"});
    ASSERT_TRUE(load(path));
    emit tab->toolbar()->extractRequested();
    ASSERT_EQ(extract.size(), 2);
    EXPECT_EQ(extract.at(1).at(0).toString(), path);
}

// The pages the tab finds a needle on are the pages an independent reader of
// the file finds it on.
TEST_F(PdfViewerWidgetTest, MatchPagesAgreeWithPdftotextPageByPage) {
    std::vector<std::string> words;
    for (int i = 0; i < 9; ++i)
        words.push_back(i % 3 == 0 ? "Invoice " + std::to_string(i) : i % 3 == 1 ? "INVOICE total" : "receipt");
    const QString builder_path = text_pdf(QStringLiteral("invoices.pdf"), words);

    const QString written = dir.filePath(QStringLiteral("cyrillic.pdf"));
    {
        QPdfWriter writer(written);
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(14);
        painter.setFont(font);
        const QStringList lines = {QStringLiteral("Привет, мир"), QStringLiteral("Только латиница: hello"),
                                   QStringLiteral("Снова мир и покой"), QStringLiteral("ПРИВЕТ заглавными")};
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) writer.newPage();
            painter.drawText(QPointF(72, 100), lines[i]);
        }
    }

    const struct {
        QString path;
        QString needle;
    } cases[] = {
        {builder_path, "invoice"}, {builder_path, "receipt"}, {builder_path, "missing"},
        {written, "мир"},          {written, "HELLO"},      {written, "покой"},
    };
    for (const auto& c : cases) {
        auto one = zun_test::make_pdf_object<PdfViewerWidget>();
        tab.swap(one);
        ASSERT_TRUE(load(c.path));
        const int pages = tab->page_count();
        search_for(c.needle);
        QSet<int> found;
        for (int row = 0; row < tab->search_model()->rowCount({}); ++row)
            found.insert(tab->search_model()->resultAtIndex(row).page());
        QSet<int> expected;
        for (int page = 0; page < pages; ++page) {
            const QString text = run_tool(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                           QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1),
                                           c.path, QStringLiteral("-")});
            ASSERT_NE(text, "<failed>");
            // ASCII case only: the Cyrillic needles occur in one case.
            const auto fold = [](QString t) {
                for (QChar& ch : t)
                    if (ch.unicode() < 128) ch = ch.toLower();
                return t;
            };
            if (fold(text).contains(fold(c.needle))) expected.insert(page);
        }
        EXPECT_EQ(found, expected) << c.path.toStdString() << " / " << c.needle.toStdString();
    }
}

}  // namespace
}  // namespace zun_app
