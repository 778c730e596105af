// The editor tab's previews against in-process providers: no web engine.
#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/editor_tab/preview/markdown_preview.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/PluginAPI/web_preview_api.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

using editor::encoding::TextEncoding;
using zun_app::EditorWidget;

// Records what the tab asks of the Markdown page; an export waits until the
// test finishes it.
class FakeMarkdownProvider : public IMarkdownPreviewProvider {
public:
    struct Render {
        QString text;
        int point_size;
    };

    void set_pagepainter(IPagepainter*) override {}
    QWidget* create_preview(QWidget* parent) override {
        ++pages_made;
        return makes_pages ? new QWidget(parent) : nullptr;
    }
    void render_markdown(QWidget*, const QString& markdown, int point_size) override {
        renders.push_back({markdown, point_size});
        log.push_back("render");
    }
    bool supports_pdf_export() const override { return prints; }
    void export_pdf(QWidget*, const QString& markdown, const QString& path, int point_size,
                    std::function<void(bool)> done) override {
        exported = {markdown, point_size};
        export_path = path;
        finish_export = std::move(done);
        log.push_back("export");
    }
    void set_edit_handler(QWidget*, std::function<void(const PreviewEditEvent&)> handler) override {
        edit_handler = std::move(handler);
    }

    bool makes_pages = true;
    bool prints = true;
    int pages_made = 0;
    std::vector<Render> renders;
    std::vector<std::string> log;
    Render exported;
    QString export_path;
    std::function<void(bool)> finish_export;
    std::function<void(const PreviewEditEvent&)> edit_handler;
};

class FakeHtmlProvider : public IHtmlViewerProvider {
public:
    void set_pagepainter(IPagepainter*) override {}
    QWidget* create_preview(QWidget* parent) override { return new QWidget(parent); }
    bool render_html(QWidget*, const QByteArray& bytes, const QString& path) override {
        rendered.push_back({bytes, path});
        return shows;
    }

    bool shows = true;
    std::vector<std::pair<QByteArray, QString>> rendered;
};

PreviewEditEvent event_of(int kind, int ls = 0, int le = 0, const QString& text = {}) {
    PreviewEditEvent event;
    event.kind = kind;
    event.first_line = ls;
    event.end_line = le;
    event.text = text;
    return event;
}

// Runs everything queued so far, zero-delay single shots included.
void drain() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

int expected_point_size() {
    const int points = zun_app::FontManager::instance().editorFont().pointSize();
    return points < 1 ? 11 : points;
}

const std::string kNotes =
    "# Заметки\n\nПервый абзац с emoji 😀\n\n## שלום\n\n```mermaid\ngraph TD; A-->B\n```\n\n漢字の段落\n";

class EditorPreviewTest : public ::testing::Test {
protected:
    enum class Providers { None, Both };

    std::unique_ptr<EditorWidget> open(const std::string& name, const std::string& bytes,
                                       Providers providers = Providers::Both) {
        host_.markdown_provider = providers == Providers::Both ? &markdown_ : nullptr;
        host_.html_provider = providers == Providers::Both ? &html_ : nullptr;
        auto tab = std::make_unique<EditorWidget>(plugins_, &host_);
        tab->resize(800, 600);
        if (!name.empty()) EXPECT_TRUE(tab->load_file(dir_.write(name, bytes)));
        return tab;
    }

    std::string text_of(const EditorWidget& tab) const {
        const editor::PieceTable& table = tab.document()->table;
        return table.substr(0, table.size());
    }

    QWidget* shown(const EditorWidget& tab) const {
        return tab.findChild<QStackedWidget*>()->currentWidget();
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
    zun_app::WebPreviewHost host_;
    FakeMarkdownProvider markdown_;
    FakeHtmlProvider html_;
};

// Showing and leaving --------------------------------------------------------------------

TEST_F(EditorPreviewTest, OnlyMarkdownAndHtmlDocumentsArePreviewed) {
    struct Case {
        const char* name;  // empty: a tab that never loaded a file
        bool markdown;
        bool html;
    };
    const Case cases[] = {
        {"", false, false},          {"notes.txt", false, false}, {"README.MD", true, false},
        {"readme.md", true, false},  {"guide.markdown", true, false}, {"page.html", false, true},
        {"old.htm", false, true},    {"strict.xhtml", false, true},
    };
    for (const Case& c : cases) {
        auto tab = open(c.name, "# Заголовок\n");
        EXPECT_EQ(tab->is_markdown(), c.markdown) << c.name;
        EXPECT_EQ(tab->is_html(), c.html) << c.name;
        if (c.markdown || c.html) continue;
        QSignalSpy modes(tab.get(), &EditorWidget::previewModeChanged);
        QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
        tab->toggle_preview();
        EXPECT_FALSE(tab->preview_active()) << c.name;
        EXPECT_EQ(shown(*tab), tab->view()) << c.name;
        EXPECT_EQ(modes.count(), 0) << c.name;
        EXPECT_EQ(messages.count(), 0) << c.name;
    }
    EXPECT_EQ(markdown_.pages_made, 0);
    EXPECT_TRUE(markdown_.renders.empty());
}

TEST_F(EditorPreviewTest, MarkdownShowsTheProvidersPageAndTogglesBack) {
    auto tab = open("notes.md", kNotes);
    tab->show();
    tab->show_find_bar();
    ASSERT_TRUE(tab->find_bar()->isVisible());
    QSignalSpy modes(tab.get(), &EditorWidget::previewModeChanged);
    tab->toggle_preview();
    ASSERT_TRUE(tab->preview_active());
    EXPECT_EQ(markdown_.pages_made, 1);
    ASSERT_EQ(markdown_.renders.size(), 1u);
    EXPECT_EQ(markdown_.renders[0].text, QString::fromStdString(kNotes));
    EXPECT_EQ(markdown_.renders[0].point_size, expected_point_size());
    EXPECT_NE(shown(*tab), tab->view());
    EXPECT_EQ(qobject_cast<zun_app::MarkdownPreview*>(shown(*tab)), nullptr) << "the provider's page, not the plain one";
    EXPECT_FALSE(tab->find_bar()->isVisible()) << "the preview hides the find bar";
    ASSERT_EQ(modes.count(), 1);
    EXPECT_TRUE(modes.at(0).at(0).toBool());

    tab->toggle_preview();
    EXPECT_FALSE(tab->preview_active());
    EXPECT_EQ(shown(*tab), tab->view());
    ASSERT_EQ(modes.count(), 2);
    EXPECT_FALSE(modes.at(1).at(0).toBool());
    EXPECT_EQ(tab->focusWidget(), tab->view()) << "the text view takes the focus back";

    tab->toggle_preview();
    EXPECT_EQ(markdown_.pages_made, 1) << "the page is made once and kept";
    EXPECT_EQ(markdown_.renders.size(), 2u);
}

TEST_F(EditorPreviewTest, WithoutProvidersMarkdownFallsBackAndHtmlSaysWhy) {
    struct Case {
        const char* name;
        Providers providers;
        bool provider_makes_page;
        bool html_shows;
        bool shown;
        bool plain;
        const char* message;
    };
    const char* kNoEngine = "HTML preview needs the system web engine, which is not available.";
    const Case cases[] = {
        {"a.md", Providers::None, true, true, true, true, nullptr},
        {"b.md", Providers::Both, false, true, true, true, nullptr},
        {"c.html", Providers::None, true, true, false, false, kNoEngine},
        {"d.html", Providers::Both, true, false, false, false, kNoEngine},
        {"e.html", Providers::Both, true, true, true, false, nullptr},
    };
    for (const Case& c : cases) {
        markdown_.makes_pages = c.provider_makes_page;
        html_.shows = c.html_shows;
        auto tab = open(c.name, "# Título 🙂\n\n<p>texto</p>\n", c.providers);
        QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
        tab->toggle_preview();
        EXPECT_EQ(tab->preview_active(), c.shown) << c.name;
        auto* plain = qobject_cast<zun_app::MarkdownPreview*>(shown(*tab));
        EXPECT_EQ(plain != nullptr, c.plain) << c.name;
        if (plain) EXPECT_TRUE(plain->toPlainText().contains(QStringLiteral("Título 🙂"))) << c.name;
        if (!c.shown) EXPECT_EQ(shown(*tab), tab->view()) << c.name;
        ASSERT_EQ(messages.count(), c.message ? 1 : 0) << c.name;
        if (c.message) EXPECT_EQ(messages.at(0).at(0).toString(), QString::fromUtf8(c.message)) << c.name;
    }
}

// The HTML page gets the file's bytes as they stand and its path.
TEST_F(EditorPreviewTest, HtmlGetsTheBytesAndThePath) {
    const std::string page = "<!doctype html>\r\n<p dir=\"rtl\">שלום</p><script>alert(1)</script>\r\n";
    auto tab = open("страница.html", page);
    tab->toggle_preview();
    ASSERT_TRUE(tab->preview_active());
    ASSERT_EQ(html_.rendered.size(), 1u);
    EXPECT_EQ(html_.rendered[0].first.toStdString(), text_of(*tab));
    EXPECT_EQ(html_.rendered[0].second, QString::fromStdString((dir_.path() / "страница.html").string()));
    // Theme changes leave an HTML page alone.
    emit zun_app::ThemeManager::instance().themeChanged();
    EXPECT_EQ(html_.rendered.size(), 1u);
}

// Renders follow the document --------------------------------------------------------------

TEST_F(EditorPreviewTest, ChangesInOneTurnCostOneRenderAndAnEncodingChangeNone) {
    auto tab = open("notes.md", kNotes);
    tab->toggle_preview();
    ASSERT_EQ(markdown_.renders.size(), 1u);

    for (int i = 0; i < 10; ++i) tab->document()->insert(0, "ä", 0);
    EXPECT_EQ(markdown_.renders.size(), 1u) << "nothing renders inside the turn";
    drain();
    ASSERT_EQ(markdown_.renders.size(), 2u);
    EXPECT_EQ(markdown_.renders[1].text, QString::fromStdString(text_of(*tab)));
    drain();
    EXPECT_EQ(markdown_.renders.size(), 2u);

    tab->set_encoding(TextEncoding::Windows1251);
    drain();
    EXPECT_EQ(markdown_.renders.size(), 2u) << "an encoding change alone";

    // A reload in another encoding replaces the document: one render.
    ASSERT_EQ(tab->load_file(tab->current_path(), TextEncoding::Windows1252), EditorWidget::kLoaded);
    drain();
    EXPECT_TRUE(tab->preview_active());
    ASSERT_EQ(markdown_.renders.size(), 3u);
    EXPECT_EQ(markdown_.renders[2].text, QString::fromStdString(text_of(*tab)));

    // Once left, changes render nothing.
    tab->toggle_preview();
    tab->document()->insert(0, "x", 0);
    drain();
    EXPECT_EQ(markdown_.renders.size(), 3u);
}

TEST_F(EditorPreviewTest, AppearanceChangesWaitForTheBlockEditorToClose) {
    auto tab = open("notes.md", kNotes);
    tab->toggle_preview();
    QSignalSpy modes(tab.get(), &EditorWidget::previewModeChanged);
    tab->on_preview_edit_event(event_of(PreviewEditEvent::EditBegin));
    EXPECT_TRUE(tab->block_editor_open());
    EXPECT_EQ(modes.count(), 1);
    emit zun_app::ThemeManager::instance().themeChanged();
    emit zun_app::FontManager::instance().fontsChanged();
    EXPECT_EQ(markdown_.renders.size(), 1u);
    EXPECT_TRUE(tab->block_editor_open());
    tab->on_preview_edit_event(event_of(PreviewEditEvent::EditEnd));
    EXPECT_FALSE(tab->block_editor_open());
    EXPECT_EQ(markdown_.renders.size(), 2u) << "one render for both changes";
    EXPECT_EQ(modes.count(), 3);
    emit zun_app::ThemeManager::instance().themeChanged();
    EXPECT_EQ(markdown_.renders.size(), 3u) << "with the block editor closed a theme change renders at once";
}

TEST_F(EditorPreviewTest, LeavingWithTheBlockEditorOpenSaysTheEditIsLost) {
    const QString discarded = QStringLiteral("Preview edit discarded: left preview with a block editor open.");
    for (bool open_editor : {false, true}) {
        auto tab = open("notes.md", kNotes);
        tab->toggle_preview();
        if (open_editor) tab->on_preview_edit_event(event_of(PreviewEditEvent::EditBegin));
        QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
        tab->toggle_preview();
        EXPECT_FALSE(tab->block_editor_open());
        ASSERT_EQ(messages.count(), open_editor ? 1 : 0);
        if (open_editor) EXPECT_EQ(messages.at(0).at(0).toString(), discarded);
    }
}

// Documents over 16 MiB are never copied for a page, neither the web page nor
// the plain preview.
TEST_F(EditorPreviewTest, LargeDocumentsAreNotPreviewed) {
    const QString off = QStringLiteral("Preview is off for documents over 16 MiB.");
    std::string big;
    while (big.size() <= zun_app::TabPreview::kMaxPreviewBytes) big += "Строка текста с 漢字 и emoji 😀\n";
    for (Providers providers : {Providers::None, Providers::Both}) {
        auto tab = open("big.md", big, providers);
        QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
        tab->toggle_preview();
        EXPECT_FALSE(tab->preview_active());
        EXPECT_EQ(shown(*tab), tab->view());
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.at(0).at(0).toString(), off);
    }
    EXPECT_TRUE(markdown_.renders.empty());

    // A shown preview whose document grows past the limit goes back to the
    // source.
    auto tab = open("small.md", kNotes);
    tab->toggle_preview();
    QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
    tab->document()->insert(0, big, 0);
    drain();
    EXPECT_FALSE(tab->preview_active());
    EXPECT_EQ(shown(*tab), tab->view());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), off);
    EXPECT_EQ(markdown_.renders.size(), 1u);
}

// Edits from the page ----------------------------------------------------------------------

// The page's events reach the tab through the handler on the next turn.
TEST_F(EditorPreviewTest, APageEditBecomesOneUndoStepWithoutARender) {
    auto tab = open("notes.md", kNotes);
    tab->toggle_preview();
    ASSERT_TRUE(markdown_.edit_handler);
    QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
    markdown_.edit_handler(event_of(PreviewEditEvent::EditBegin));
    EXPECT_FALSE(tab->block_editor_open()) << "handled on the next turn, outside the page's dispatch";
    QTRY_VERIFY_WITH_TIMEOUT(tab->block_editor_open(), 10000);
    markdown_.edit_handler(event_of(PreviewEditEvent::Edit, 2, 3, QStringLiteral("Новый абзац 🚀")));
    markdown_.edit_handler(event_of(PreviewEditEvent::EditEnd));
    QTRY_VERIFY_WITH_TIMEOUT(!tab->block_editor_open(), 10000);
    drain();
    const std::string edited =
        "# Заметки\n\nНовый абзац 🚀\n\n## שלום\n\n```mermaid\ngraph TD; A-->B\n```\n\n漢字の段落\n";
    EXPECT_EQ(text_of(*tab), edited);
    EXPECT_EQ(markdown_.renders.size(), 1u) << "the page already shows its edit";
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(tab->preview().rendered_text(), edited);

    tab->undo();
    EXPECT_EQ(text_of(*tab), kNotes) << "one undo step";
    drain();
    EXPECT_EQ(markdown_.renders.size(), 2u) << "the undo renders";
    tab->redo();
    EXPECT_EQ(text_of(*tab), edited);
}

// Every refused edit says why, leaves the text and renders the document again.
TEST_F(EditorPreviewTest, RefusedEditsSayWhyAndRenderAgain) {
    struct Case {
        const char* name;
        std::function<void(EditorWidget&)> before;
        int ls;
        int le;
        const char* message;
    };
    const auto nothing = [](EditorWidget&) {};
    const Case cases[] = {
        {"negative first line", nothing, -1, 3, "Preview edit ignored: bad line range."},
        {"negative end line", nothing, 2, -3, "Preview edit ignored: bad line range."},
        {"ls equal to le", nothing, 2, 2, "Preview edit ignored: stale block range."},
        {"past the end", nothing, 12, 14, "Preview edit ignored: stale block range."},
        // The document changed after the page was rendered (a silent reload
        // or a recovery Apply would too): its lines 2..3 are other lines now.
        {"lines moved since the render",
         [](EditorWidget& tab) { tab.document()->insert(0, "Вставка\n", 0); }, 2, 3,
         "Preview edit ignored: stale block range."},
        {"read-only document", [](EditorWidget& tab) { tab.set_read_only(true); }, 2, 3,
         "Preview edit ignored: the document is read-only."},
        {"line index being built",
         [](EditorWidget& tab) {
             editor::PieceTable& table = tab.document()->table;
             table.seed_progressive(table.substr(0, table.size()), 16);
         },
         2, 3, "Preview edit ignored: still indexing this file. Try again shortly."},
    };
    for (const Case& c : cases) {
        markdown_.renders.clear();
        auto tab = open("notes.md", kNotes);
        tab->toggle_preview();
        tab->on_preview_edit_event(event_of(PreviewEditEvent::EditBegin));
        c.before(*tab);
        const std::string before = text_of(*tab);
        QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
        tab->on_preview_edit_event(event_of(PreviewEditEvent::Edit, c.ls, c.le, QStringLiteral("Чужой текст")));
        EXPECT_EQ(text_of(*tab), before) << c.name;
        ASSERT_EQ(messages.count(), 1) << c.name;
        EXPECT_EQ(messages.at(0).at(0).toString(), QString::fromUtf8(c.message)) << c.name;
        ASSERT_EQ(markdown_.renders.size(), 2u) << c.name;
        EXPECT_EQ(markdown_.renders[1].text, QString::fromStdString(before)) << c.name;
        EXPECT_FALSE(tab->block_editor_open()) << c.name << ": the render closed the page's editor";
        drain();
        EXPECT_EQ(markdown_.renders.size(), 2u) << c.name << ": the queued render was covered";
    }
}

// Only the block editor the page opened gives an edit, once; a script of the
// page posting edits on its own changes nothing.
TEST_F(EditorPreviewTest, EditsCountOnlyOncePerOpenedBlockEditor) {
    auto tab = open("notes.md", kNotes);
    tab->toggle_preview();
    zun_test::QtMessageCapture log;
    QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
    const PreviewEditEvent forged = event_of(PreviewEditEvent::Edit, 0, 1, QStringLiteral("# Взломано"));
    tab->on_preview_edit_event(forged);
    EXPECT_EQ(text_of(*tab), kNotes) << "no block editor open";

    tab->on_preview_edit_event(event_of(PreviewEditEvent::EditBegin));
    tab->on_preview_edit_event(event_of(PreviewEditEvent::Edit, 2, 3, QStringLiteral("Первый")));
    const std::string once = text_of(*tab);
    EXPECT_NE(once, kNotes);
    tab->on_preview_edit_event(forged);
    EXPECT_EQ(text_of(*tab), once) << "a second edit of one opening";
    tab->on_preview_edit_event(event_of(PreviewEditEvent::EditEnd));
    tab->on_preview_edit_event(forged);
    EXPECT_EQ(text_of(*tab), once) << "after the close";
    tab->on_preview_edit_event(event_of(7, 0, 1, QStringLiteral("# x")));
    EXPECT_EQ(text_of(*tab), once) << "an unknown kind";
    EXPECT_EQ(messages.count(), 0);
    int ignored = 0;
    for (const QString& line : log.warnings()) ignored += line.contains(QStringLiteral("ignored a preview edit"));
    EXPECT_EQ(ignored, 3);
    EXPECT_EQ(markdown_.renders.size(), 1u);

    // Events of a page that is not shown are not taken either.
    tab->toggle_preview();
    tab->on_preview_edit_event(event_of(PreviewEditEvent::EditBegin));
    EXPECT_FALSE(tab->block_editor_open());
}

// Export ------------------------------------------------------------------------------------

TEST_F(EditorPreviewTest, AnExportShowsTheTextAgainThenReports) {
    auto tab = open("notes.md", kNotes);
    const QString pdf = QString::fromStdString((dir_.path() / "notes.pdf").string());
    EXPECT_FALSE(tab->export_preview_pdf(pdf, [](bool) { FAIL() << "not started: never called"; }))
        << "no page yet";
    tab->toggle_preview();
    std::vector<bool> results;
    ASSERT_TRUE(tab->export_preview_pdf(pdf, [&](bool ok) {
        results.push_back(ok);
        markdown_.log.push_back("done");
    }));
    EXPECT_EQ(markdown_.exported.text, QString::fromStdString(kNotes));
    EXPECT_EQ(markdown_.exported.point_size, expected_point_size());
    EXPECT_EQ(markdown_.export_path, pdf);
    ASSERT_TRUE(markdown_.finish_export);
    markdown_.finish_export(true);
    EXPECT_EQ(markdown_.log, (std::vector<std::string>{"render", "export", "render", "done"}));
    EXPECT_EQ(results, std::vector<bool>{true});
    ASSERT_EQ(markdown_.renders.size(), 2u);
    EXPECT_EQ(markdown_.renders[1].text, QString::fromStdString(kNotes));
    EXPECT_EQ(markdown_.renders[1].point_size, expected_point_size());

    markdown_.prints = false;
    EXPECT_FALSE(tab->export_preview_pdf(pdf, [](bool) { FAIL() << "not started: never called"; }))
        << "a provider that cannot print";
    auto plain = open("plain.md", kNotes, Providers::None);
    plain->toggle_preview();
    EXPECT_FALSE(plain->export_preview_pdf(pdf, [](bool) { FAIL() << "not started: never called"; }))
        << "the plain preview";
}

}  // namespace
