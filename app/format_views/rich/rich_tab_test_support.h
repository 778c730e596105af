// What the rich-document tab's tests share: the book fixture plug-ins loaded
// once per program (one per format key), their codecs, books written as the
// fixture's script, and the tab's parts found by their object names.
// Only for test programs that get the ZUN_FIXTURE_* paths.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/rich/typing_test_support.h"
#include "book_script.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "qt_printers.h"
#include "richtext/document_properties.h"
#include "scratch_dir.h"

namespace zun_test {

struct BookPlugins {
    ScratchDir dir;
    editor::PluginManager manager;
    std::unique_ptr<zun_app::PluginRichCodec> epub, fb2, rtf, pdf;

    BookPlugins() {
        std::filesystem::create_directory(dir.path("plugins"));
        const auto codec = [&](const char* file, const char* extension) {
            const editor::LoadedPlugin* plugin = manager.load_one(stage_plugin(dir.path("plugins"), file));
            return std::make_unique<zun_app::PluginRichCodec>(plugin, QString::fromLatin1(extension));
        };
        epub = codec(ZUN_FIXTURE_RICH_BOOK_EPUB_PLUGIN, "epub");
        fb2 = codec(ZUN_FIXTURE_RICH_BOOK_FB2_PLUGIN, "fb2");
        rtf = codec(ZUN_FIXTURE_RICH_BOOK_RTF_PLUGIN, "rtf");
        pdf = codec(ZUN_FIXTURE_RICH_BOOK_PLAIN_PLUGIN, "pdf");
    }
};

inline BookPlugins& book_plugins() {
    static BookPlugins* plugins = new BookPlugins;
    return *plugins;
}

// A book of `chapters` HTML chapters in several scripts; chapter i (from 1)
// holds "<tag>-<i>" as a word of its own.
inline BookScript chaptered_book(int chapters, const QString& tag) {
    BookScript book;
    for (int i = 1; i <= chapters; ++i) {
        book.chapter(QStringLiteral("Глава %1").arg(i));
        book.text(QStringLiteral("<h2>Глава %1</h2><p>%2-%1 Жили-были שלום עולם 漢字かな 😀 words</p>").arg(i).arg(tag));
    }
    return book;
}

// A tab of 900 x 700, shown, that has read `book` through `codec` from
// `name` in `scratch` and holds all of it.
inline std::unique_ptr<zun_app::RichEditorWidget> shown_book_tab(const zun_app::PluginRichCodec* codec,
                                                                 ScratchDir& scratch, const std::string& name,
                                                                 const QByteArray& book) {
    auto rich = std::make_unique<zun_app::RichEditorWidget>(codec, book_plugins().manager);
    rich->resize(900, 700);
    rich->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(rich.get()));
    EXPECT_TRUE(rich->load_file(scratch.write(name, book.toStdString())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rich->loading(); }, 30000));
    return rich;
}

// The chapters the document holds: blocks that carry a chapter title.
inline int chapters_in(const QTextDocument& document) {
    int chapters = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(richtext::kChapterTitleProperty)) ++chapters;
    }
    return chapters;
}

inline zun_app::PaperTextEdit* paper_of(const zun_app::RichEditorWidget& tab) {
    return tab.findChild<zun_app::PaperTextEdit*>();
}
inline QPlainTextEdit* description_of(const zun_app::RichEditorWidget& tab) { return tab.findChild<QPlainTextEdit*>(); }
inline QProgressBar* progress_of(const zun_app::RichEditorWidget& tab) { return tab.findChild<QProgressBar*>(); }
inline QComboBox* style_box_of(const zun_app::RichEditorWidget& tab) {
    return tab.findChild<QComboBox*>(QStringLiteral("docHeading"));
}
inline QToolButton* description_toggle_of(const zun_app::RichEditorWidget& tab) {
    return tab.findChild<QToolButton*>(QStringLiteral("descToggle"));
}
// The buttons of the formatting toolbar (not those of the find bar).
inline QList<QToolButton*> toolbar_buttons_of(const zun_app::RichEditorWidget& tab) {
    QWidget* toolbar = tab.findChild<QWidget*>(QStringLiteral("docToolbar"));
    return toolbar != nullptr ? toolbar->findChildren<QToolButton*>() : QList<QToolButton*>();
}
// The toolbar button with the dynamic property "role" `role`; null when the
// toolbar has none.
inline QToolButton* button_of(const zun_app::RichEditorWidget& tab, const QString& role) {
    for (QToolButton* button : toolbar_buttons_of(tab)) {
        if (button->property("role").toString() == role) return button;
    }
    return nullptr;
}

}  // namespace zun_test
