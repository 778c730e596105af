// Formatting in the rich-document tab: what the toolbar and the style box do
// to a paragraph, the toolbar and style box following the caret, a fitted
// zoom following the window until Ctrl+0, the tab's keys staying in their
// tab, and the edit commands going to the editor shown.
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/zoom/zoom_model.h"
#include "editor/plugins/loaded_plugin.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_printers.h"
#include "richtext/document_properties.h"

namespace {

using zun_app::FitMode;
using zun_app::PaperTextEdit;
using zun_app::RichEditorWidget;
using zun_app::ZoomModel;

constexpr int kWaitMs = 30000;

// A codec of a format that keeps every feature and both extra paragraph
// styles; it reads nothing (documents are set directly).
struct AllStylesCodec {
    EditorPluginInfo info{};
    editor::LoadedPlugin plugin;
    std::unique_ptr<zun_app::PluginRichCodec> codec;
    AllStylesCodec() {
        info.api_version = EDITOR_PLUGIN_API_VERSION;
        info.id = "org.zun.test.all_styles";
        info.paragraph_styles = EDITOR_PARAGRAPH_STYLE_QUOTE | EDITOR_PARAGRAPH_STYLE_CODE;
        plugin.info = &info;
        codec = std::make_unique<zun_app::PluginRichCodec>(&plugin, QStringLiteral("epub"));
    }
};

const zun_app::PluginRichCodec* all_styles() {
    static AllStylesCodec* made = new AllStylesCodec;
    return made->codec.get();
}

PaperTextEdit* paper_of(const RichEditorWidget& tab) { return tab.findChild<PaperTextEdit*>(); }
// The buttons of the formatting toolbar (not those of the find bar).
QList<QToolButton*> toolbar_buttons_of(const RichEditorWidget& tab) {
    QWidget* toolbar = tab.findChild<QWidget*>(QStringLiteral("docToolbar"));
    return toolbar != nullptr ? toolbar->findChildren<QToolButton*>() : QList<QToolButton*>();
}
QComboBox* style_box_of(const RichEditorWidget& tab) { return tab.findChild<QComboBox*>(QStringLiteral("docHeading")); }
QToolButton* button_of(const RichEditorWidget& tab, const char* role) {
    for (QToolButton* button : toolbar_buttons_of(tab)) {
        if (button->property("role").toString() == QLatin1String(role)) return button;
    }
    return nullptr;
}

// Chooses the style box's entry with the key `key` as the user does.
void choose_style(RichEditorWidget& tab, const char* key) {
    QComboBox* box = style_box_of(tab);
    const int index = box->findData(QString::fromLatin1(key), Qt::UserRole + 1);
    ASSERT_GE(index, 0) << key;
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The format of the character after `position`.
QTextCharFormat char_at(const QTextDocument& document, int position) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

class RichFormatTest : public ::testing::Test {
public:
    void SetUp() override {
        tab = std::make_unique<RichEditorWidget>(all_styles(), plugins);
        tab->resize(1000, 700);
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    }
    PaperTextEdit* paper() const { return paper_of(*tab); }
    QTextDocument* document() const { return tab->document(); }
    // Shows `html` and selects from `anchor` to `position` (both character
    // offsets; anchor -1: no selection).
    void show_html(const QString& html, int position, int anchor = -1) {
        paper()->setHtml(html);
        QTextCursor cursor(document());
        cursor.setPosition(anchor >= 0 ? anchor : position);
        if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
        paper()->setTextCursor(cursor);
    }

    editor::PluginManager plugins;
    std::unique_ptr<RichEditorWidget> tab;
};

TEST_F(RichFormatTest, ToolbarAndStyleBoxChangeTheParagraphAsTheFormatExpects) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    struct Case {
        const char* what;
        QString html;
        int position;
        int anchor;
        std::function<void(RichEditorWidget&)> act;
        std::function<void(RichFormatTest&)> check;
    };
    const auto click = [](const char* role) {
        return [role](RichEditorWidget& t) { QTest::mouseClick(button_of(t, role), Qt::LeftButton); };
    };
    const auto style = [](const char* key) { return [key](RichEditorWidget& t) { choose_style(t, key); }; };
    const auto weight_of = [](RichFormatTest& t, int position) { return char_at(*t.document(), position).fontWeight(); };
    const Case cases[] = {
        {"bold on weight 600", QStringLiteral("<p><span style='font-weight:600'>полужирный</span></p>"), 10, 0,
         click("bold"),
         [&](RichFormatTest& t) {
             EXPECT_EQ(weight_of(t, 3), 400);
             EXPECT_FALSE(button_of(*t.tab, "bold")->isChecked());
         }},
        {"bold on weight 400", QStringLiteral("<p><span style='font-weight:400'>обычный</span></p>"), 7, 0,
         click("bold"),
         [&](RichFormatTest& t) {
             EXPECT_EQ(weight_of(t, 3), 700);
             EXPECT_TRUE(button_of(*t.tab, "bold")->isChecked());
         }},
        {"bold without a weight", QStringLiteral("<p>просто שלום</p>"), 11, 0, click("bold"),
         [&](RichFormatTest& t) { EXPECT_EQ(weight_of(t, 8), 700); }},
        {"bullet list on a bullet item", QStringLiteral("<ul><li>пункт</li><li>второй</li></ul>"), 2, -1,
         click("bulletList"),
         [](RichFormatTest& t) {
             const QTextBlock block = t.document()->firstBlock();
             EXPECT_EQ(block.textList(), nullptr);
             EXPECT_EQ(block.blockFormat().indent(), 0);
             EXPECT_NE(block.next().textList(), nullptr) << "the other item stays";
             EXPECT_FALSE(button_of(*t.tab, "bulletList")->isChecked());
         }},
        {"bullet list on a numbered item", QStringLiteral("<ol><li>первый</li></ol>"), 2, -1, click("bulletList"),
         [](RichFormatTest& t) {
             const QTextList* list = t.document()->firstBlock().textList();
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
             EXPECT_TRUE(button_of(*t.tab, "bulletList")->isChecked());
             EXPECT_FALSE(button_of(*t.tab, "numberedList")->isChecked());
         }},
        {"numbered list on a paragraph", QStringLiteral("<p>абзац</p>"), 2, -1, click("numberedList"),
         [](RichFormatTest& t) {
             const QTextList* list = t.document()->firstBlock().textList();
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->format().style(), QTextListFormat::ListDecimal);
             EXPECT_TRUE(button_of(*t.tab, "numberedList")->isChecked());
         }},
        {"heading 2 on code", QStringLiteral("<pre>int main() {}</pre>"), 3, -1, style("h2"),
         [&](RichFormatTest& t) {
             const QTextBlock block = t.document()->firstBlock();
             EXPECT_EQ(block.blockFormat().headingLevel(), 2);
             EXPECT_FALSE(block.blockFormat().nonBreakableLines());
             const QTextCharFormat format = char_at(*t.document(), 4);
             EXPECT_EQ(format.intProperty(QTextFormat::FontSizeAdjustment), 2);
             EXPECT_EQ(format.fontWeight(), 700);
             EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{t.document()->defaultFont().family()});
             EXPECT_FALSE(format.fontFixedPitch());
             EXPECT_EQ(RichEditorWidget::style_of_block(block), RichEditorWidget::Heading2);
             EXPECT_EQ(style_box_of(*t.tab)->currentText(), QStringLiteral("Heading 2"));
         }},
        {"code on a paragraph", QStringLiteral("<p>код</p>"), 1, -1, style("code"),
         [&](RichFormatTest& t) {
             const QTextBlock block = t.document()->firstBlock();
             EXPECT_TRUE(block.blockFormat().nonBreakableLines());
             EXPECT_EQ(char_at(*t.document(), 1).fontFamilies().toStringList(), QStringList{fixed.family()});
             EXPECT_EQ(RichEditorWidget::style_of_block(block), RichEditorWidget::Code);
         }},
        {"body on heading 1", QStringLiteral("<h1>Заголовок</h1>"), 3, -1, style("body"),
         [](RichFormatTest& t) {
             EXPECT_EQ(t.document()->firstBlock().blockFormat().headingLevel(), 0);
             const QTextCharFormat format = char_at(*t.document(), 4);
             EXPECT_EQ(format.intProperty(QTextFormat::FontSizeAdjustment), 0);
             EXPECT_EQ(format.fontWeight(), 400);
         }},
        {"quote, quote again, body", QStringLiteral("<p>цитата</p>"), 2, -1,
         [](RichEditorWidget& t) {
             choose_style(t, "quote");
             EXPECT_EQ(t.document()->firstBlock().blockFormat().leftMargin(), 32.0);
             choose_style(t, "quote");
             EXPECT_EQ(t.document()->firstBlock().blockFormat().leftMargin(), 32.0);
             choose_style(t, "body");
         },
         [](RichFormatTest& t) { EXPECT_EQ(t.document()->firstBlock().blockFormat().leftMargin(), 0.0); }},
        {"heading 1 over a three-paragraph selection", QStringLiteral("<p>один</p><p>два</p><p>три</p>"), 12, 0,
         style("h1"),
         [](RichFormatTest& t) {
             const QTextBlock first = t.document()->firstBlock();
             EXPECT_EQ(first.blockFormat().headingLevel(), 0);
             EXPECT_EQ(first.next().blockFormat().headingLevel(), 0);
             EXPECT_EQ(first.next().next().blockFormat().headingLevel(), 1) << "the caret's paragraph";
             EXPECT_EQ(t.paper()->textCursor().selectionStart(), 0) << "the selection stays";
             EXPECT_EQ(t.paper()->textCursor().selectionEnd(), 12);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show_html(c.html, c.position, c.anchor);
        c.act(*tab);
        c.check(*this);
    }
}

TEST_F(RichFormatTest, BodyOnAPlainParagraphChangesNoCharacterFormat) {
    show_html(QStringLiteral("<p>просто <b>жирно</b> <i>курсив</i> 😀</p>"), 3);
    QList<QTextCharFormat> before;
    for (auto it = document()->firstBlock().begin(); !it.atEnd(); ++it) before << it.fragment().charFormat();
    choose_style(*tab, "body");
    QList<QTextCharFormat> after;
    for (auto it = document()->firstBlock().begin(); !it.atEnd(); ++it) after << it.fragment().charFormat();
    EXPECT_EQ(after, before);
}

TEST_F(RichFormatTest, TheToolbarAndTheStyleBoxFollowTheCaret) {
    paper()->setHtml(QStringLiteral("<p><b>ж</b><i>к</i><u>п</u><s>з</s><a href='https://пример.рф'>с</a>о</p>"
                                    "<p align=center>ц</p><p align=right>п</p><p align=justify>ш</p>"
                                    "<ul><li>м</li></ul><ol><li>н</li></ol>"
                                    "<h3>третий</h3><h4>четвёртый</h4><blockquote>цитата</blockquote><p>тело</p>"));
    const auto start_of = [&](int block) { return document()->findBlockByNumber(block).position(); };
    const struct {
        int position;
        QStringList checked;
        const char* style;
    } cases[] = {
        {1, {"bold", "alignLeft"}, "Body"},
        {2, {"italic", "alignLeft"}, "Body"},
        {3, {"underline", "alignLeft"}, "Body"},
        {4, {"strike", "alignLeft"}, "Body"},
        {5, {"underline", "alignLeft", "link"}, "Body"},  // a link is underlined
        {6, {"alignLeft"}, "Body"},
        {start_of(1) + 1, {"alignCenter"}, "Body"},
        {start_of(2) + 1, {"alignRight"}, "Body"},
        {start_of(3) + 1, {"alignJustify"}, "Body"},
        {start_of(4) + 1, {"bulletList", "alignLeft"}, "Body"},
        {start_of(5) + 1, {"numberedList", "alignLeft"}, "Body"},
        {start_of(6) + 1, {"bold", "alignLeft"}, "Heading 3"},
        {start_of(7) + 1, {"bold", "alignLeft"}, "Body"},  // a level-4 heading
        {start_of(8) + 1, {"alignLeft"}, "Quote"},
        {start_of(9) + 1, {"alignLeft"}, "Body"},
    };
    for (const auto& c : cases) {
        QTextCursor cursor(document());
        cursor.setPosition(c.position);
        paper()->setTextCursor(cursor);
        QStringList checked;
        for (QToolButton* button : toolbar_buttons_of(*tab)) {
            if (button->property("role").isValid() && button->isChecked()) checked << button->property("role").toString();
        }
        EXPECT_EQ(checked, c.checked) << c.position;
        EXPECT_EQ(style_box_of(*tab)->currentText(), QString::fromLatin1(c.style)) << c.position;
    }
    // From a quote to a body paragraph the box drops the quote's font.
    EXPECT_EQ(style_box_of(*tab)->font(), tab->style_font(RichEditorWidget::Body));
    EXPECT_NE(tab->style_font(RichEditorWidget::Quote), tab->style_font(RichEditorWidget::Body));
}

TEST_F(RichFormatTest, AFittedZoomFollowsTheWindowUntilCtrl0) {
    paper()->setPlainText(QStringLiteral("Лист"));
    paper()->setFocus();
    auto* model = tab->findChild<ZoomModel*>();
    ASSERT_NE(model, nullptr);
    QTest::keyClick(paper(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(model->fit(), FitMode::Width);
    EXPECT_EQ(paper()->zoom_percent(), paper()->fit_width_percent());
    const int fitted = paper()->zoom_percent();
    tab->resize(1500, 700);
    QTRY_VERIFY_WITH_TIMEOUT(paper()->zoom_percent() > fitted, kWaitMs);
    EXPECT_EQ(paper()->zoom_percent(), paper()->fit_width_percent());

    QTest::keyClick(paper(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(model->fit(), FitMode::None);
    EXPECT_EQ(paper()->zoom_percent(), 100);
    tab->resize(800, 700);
    QTRY_COMPARE_WITH_TIMEOUT(paper()->width() < 900, true, kWaitMs);
    EXPECT_EQ(paper()->zoom_percent(), 100);
}

TEST(RichTabKeys, KeysActInTheTabThatHasTheFocusOnly) {
    editor::PluginManager plugins;
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* first = new RichEditorWidget(all_styles(), plugins);
    auto* second = new RichEditorWidget(all_styles(), plugins);
    row->addWidget(first);
    row->addWidget(second);
    host.resize(1800, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    paper_of(*first)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paper_of(*first)->hasFocus(); }, kWaitMs));
    auto* model = first->findChild<ZoomModel*>();
    auto* other = second->findChild<ZoomModel*>();
    const struct {
        QKeyCombination key;
        int zoom;  // 0: whatever the fit gives
        FitMode fit;
    } steps[] = {
        {Qt::CTRL | Qt::Key_Equal, 110, FitMode::None},  {Qt::CTRL | Qt::Key_Plus, 120, FitMode::None},
        {Qt::CTRL | Qt::Key_Minus, 110, FitMode::None},  {Qt::CTRL | Qt::Key_2, 0, FitMode::Page},
        {Qt::CTRL | Qt::Key_1, 0, FitMode::Width},       {Qt::CTRL | Qt::Key_0, 100, FitMode::None},
    };
    for (const auto& s : steps) {
        QTest::keyClick(paper_of(*first), s.key.key(), s.key.keyboardModifiers());
        EXPECT_EQ(model->fit(), s.fit) << QKeySequence(s.key).toString().toStdString();
        if (s.zoom != 0) {
            EXPECT_EQ(model->zoom_percent(), s.zoom) << QKeySequence(s.key).toString().toStdString();
        }
        EXPECT_EQ(other->zoom_percent(), 100);
        EXPECT_EQ(other->fit(), FitMode::None);
    }
}

TEST_F(RichFormatTest, EditCommandsGoToTheEditorShown) {
    paper()->setPlainText(QStringLiteral("Текст"));
    document()->setProperty(richtext::kPropMetadata, QStringLiteral("<meta>описание</meta>").toUtf8());
    document()->setModified(false);
    paper()->moveCursor(QTextCursor::End);
    QTest::keyClicks(paper(), QStringLiteral(" one"));
    tab->toggle_description();
    auto* description = tab->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(description->isVisible());
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, QStringLiteral(" two"));
    EXPECT_EQ(tab->active_doc(), description->document());

    tab->undo();
    EXPECT_EQ(description->toPlainText(), QStringLiteral("<meta>описание</meta>"));
    EXPECT_EQ(paper()->toPlainText(), QStringLiteral("Текст one")) << "the document keeps its edit";
    tab->redo();
    EXPECT_EQ(description->toPlainText(), QStringLiteral("<meta>описание</meta> two"));
    tab->select_all();
    EXPECT_EQ(description->textCursor().selectedText(), description->toPlainText());
    EXPECT_FALSE(paper()->textCursor().hasSelection());

    tab->toggle_description();
    EXPECT_EQ(document()->property(richtext::kPropMetadata).toByteArray(),
              QStringLiteral("<meta>описание</meta> two").toUtf8());
    tab->undo();
    EXPECT_EQ(paper()->toPlainText(), QStringLiteral("Текст")) << "back on the paper, undo is the document's";
}

TEST_F(RichFormatTest, TheWordCountLeavesTheKeystrokePathAndIsExactAfterAPause) {
    paper()->setPlainText(QStringLiteral("Жили-были"));
    QSignalSpy words(tab.get(), &RichEditorWidget::wordCountChanged);
    QSignalSpy changed(tab.get(), &RichEditorWidget::contentChanged);
    paper()->setFocus();
    paper()->moveCursor(QTextCursor::End);
    // Keys typed in a burst: each reports a change, none counts words.
    QTest::keyClicks(paper(), QStringLiteral(" one two  three"));
    EXPECT_EQ(changed.count(), 15);
    EXPECT_EQ(words.count(), 0);
    // After the pause, one count of the text as it is now.
    QTRY_COMPARE_WITH_TIMEOUT(words.count(), 1, kWaitMs);
    EXPECT_EQ(words.at(0).at(0).toInt(), 4);
    EXPECT_EQ(tab->word_count(), 4);
}

}  // namespace
