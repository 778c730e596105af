// The Markdown preview page in the real web engine (offscreen), shown
// through the renderer and the provider loaded from their files: the text
// read back from the page, heading ids, source lines, links, diagrams, the
// copy handler, and that nothing in a text can post to the host.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "qt_printers.h"
#include "preview_html.h"
#include "preview_window.h"
#include "scratch_dir.h"

namespace {

using zun_test::PreviewWindow;

class PreviewPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ready());
        window.show();
    }
    PreviewWindow window;
};

TEST_F(PreviewPage, ReadsBackTheExactTextWhateverItHolds) {
    QRandomGenerator random(2026);
    const QString pieces[] = {QStringLiteral("</script>"),  QStringLiteral("<!--"),      QStringLiteral("<script>"),
                              QStringLiteral("-->"),        QStringLiteral("\u2028"),    QStringLiteral("\u2029"),
                              QString(QChar(u'\0')),        QStringLiteral("\r\n"),      QStringLiteral("\\u003c"),
                              QStringLiteral("Привет"),     QStringLiteral("שלום"),      QStringLiteral("漢字"),
                              QStringLiteral("😀"),          QStringLiteral("&amp; \""), QStringLiteral("\x01\x1f")};
    for (int round = 0; round < 4; ++round) {
        QString text = round == 0 ? QStringLiteral("see <!-- and later <script> tags") : QString();
        while (text.size() < 3000) text += pieces[random.bounded(int(std::size(pieces)))] + QLatin1Char(' ');
        SCOPED_TRACE(round);
        window.render(text);
        EXPECT_EQ(window.eval(QStringLiteral("encodeURIComponent(raw)")).toString(),
                  QString::fromLatin1(QUrl::toPercentEncoding(text, "-_.!~*'()")));
        EXPECT_TRUE(window.eval(QStringLiteral("document.getElementById('content').children.length > 0")).toBool());
    }
    // A line of 200,000 characters.
    const QString line = QStringLiteral("Длинная строка ").repeated(200000 / 15);
    window.render(line);
    EXPECT_EQ(window.eval(QStringLiteral("raw.length")).toInt(), line.size());
}

TEST_F(PreviewPage, GivesHeadingsIdsAndLevelZeroBlocksTheirSourceLines) {
    window.render(QStringLiteral("# Intro\n\n## Intro\n\n# Привет, мир!\n\nText\nmore\n\n```js\nlet a;\n```\n\n"
                                 "    indented\n\n- item\n  ```\n  nested\n  ```\n\n> quote\n"));
    EXPECT_EQ(window.eval(QStringLiteral("Array.from(document.querySelectorAll('h1, h2')).map(h => h.id).join(' ')"))
                  .toString(),
              QStringLiteral("intro intro-1 привет-мир"));
    // [selector, data-ls, data-le] of every element carrying source lines.
    EXPECT_EQ(window.eval(QStringLiteral(
                              "Array.from(document.querySelectorAll('#content [data-ls]')).map(e => e.tagName + ':' +"
                              " e.getAttribute('data-ls') + '-' + e.getAttribute('data-le')).join(' ')"))
                  .toString(),
              QStringLiteral("H1:0-1 H2:2-3 H1:4-5 P:6-8 PRE:9-12 PRE:13-14 UL:15-20 BLOCKQUOTE:20-21"));
    // The nested fence keeps no source lines of its own.
    EXPECT_EQ(window.eval(QStringLiteral("document.querySelectorAll('li pre[data-ls]').length")).toInt(), 0);
}

TEST_F(PreviewPage, RepeatedHeadingsTakeTheFirstFreeSuffix) {
    // A taken suffix is skipped; forty thousand equal headings (a journal's
    // "Notes") take one step each, where trying every earlier suffix again
    // would keep the page busy for minutes.
    QString text = QStringLiteral("# Заметки\n\n# Заметки-1\n\n# Заметки\n\n");
    for (int i = 0; i < 40000; ++i) text += QStringLiteral("## Notes\n\n");
    window.render(text);
    EXPECT_EQ(window.eval(QStringLiteral("(function () { var h = document.querySelectorAll('h1, h2');"
                                         " return [h[0].id, h[1].id, h[2].id, h[3].id, h[4].id, h[h.length - 1].id,"
                                         " h.length].join(' '); })()"))
                  .toString(),
              QStringLiteral("заметки заметки-1 заметки-2 notes notes-1 notes-39999 40003"));
}

TEST_F(PreviewPage, LinksToFilesStayRelativeAndOnlyWwwGetsAScheme) {
    window.render(QStringLiteral("[a](readme.md) [b](notes.txt) [c](www.example.com/x) [d](docs/readme.md) "
                                 "[e](#intro) [f](https://x.org/ü) [g](/abs) [h](mailto:a@b.c) [i]() https://bare.example.org/путь\n"));
    EXPECT_EQ(window.eval(QStringLiteral("Array.from(document.querySelectorAll('#content a')).map(a =>"
                                         " a.getAttribute('href')).join(' ')"))
                  .toString(),
              QStringLiteral("readme.md notes.txt https://www.example.com/x docs/readme.md #intro "
                             "https://x.org/%C3%BC /abs mailto:a@b.c  https://bare.example.org/%D0%BF%D1%83%D1%82%D1%8C"));
}

TEST_F(PreviewPage, DrawsDiagramsAndABrokenOneLeavesTheRestRendered) {
    // The dark page asks for a diagram theme that is not built in: its
    // diagrams must still be drawn, not replaced by "not loaded" errors.
    const QPalette original = QGuiApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette = original;
        palette.setColor(QPalette::Window, dark ? QColor(0x1e, 0x1f, 0x22) : QColor(0xf4, 0xf4, 0xf4));
        QGuiApplication::setPalette(palette);
        window.render(QStringLiteral("# Схема\n\n```mermaid\ngraph TD\n  A[Начало] --> B[Конец]\n```\n\n"
                                     "```mermaid\nthis is no diagram (((\n```\n\nAfter the diagrams.\n"));
        EXPECT_EQ(window.eval(QStringLiteral("document.querySelectorAll('div.mermaid').length")).toInt(), 2);
        EXPECT_EQ(window.eval(QStringLiteral("document.querySelector('div.mermaid').getAttribute('data-ls') + '-' +"
                                             " document.querySelector('div.mermaid').getAttribute('data-le')"))
                      .toString(),
                  QStringLiteral("2-6"));
        EXPECT_TRUE(window.wait_for(QStringLiteral("document.querySelector('div.mermaid svg') !== null")));
        const QString drawn = window.eval(QStringLiteral("document.querySelector('div.mermaid').textContent")).toString();
        EXPECT_TRUE(drawn.contains(QStringLiteral("Начало"))) << drawn.toStdString();
        EXPECT_FALSE(drawn.contains(QStringLiteral("Not loaded"))) << drawn.toStdString();
        EXPECT_EQ(window.eval(QStringLiteral("document.querySelector('#content p').textContent")).toString(),
                  QStringLiteral("After the diagrams."));
        EXPECT_EQ(window.eval(QStringLiteral("document.querySelectorAll('code.language-mermaid').length")).toInt(), 0);
    }
    QGuiApplication::setPalette(original);
}

TEST_F(PreviewPage, RelativeImagesComeFromTheAssetFolderOnly) {
    // An asset folder of its own with the page's scripts and one picture.
    ScratchDir scratch;
    const QString assets = QString::fromStdString(scratch.path().string());
    const QString built = QDir::cleanPath(QStringLiteral(ZUN_DIAGRAM_PREVIEW_PLUGIN "/../../../Resources/webplugins/assets"));
    for (const char* name : {"preview.css", "markdown-it.min.js"})
        ASSERT_TRUE(QFile::copy(built + u'/' + QLatin1String(name), assets + u'/' + QLatin1String(name))) << name;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(assets + QStringLiteral("/pic.png")));

    window.eval(QStringLiteral("window.zunStale = true"));
    window.renderer->load_html(
        window.view,
        QString::fromUtf8(diagram_preview::build_preview_html("![a](pic.png) ![b](notes/pic.png) ![c](../pic.png)\n",
                                                              false, false, 11)),
        QUrl::fromLocalFile(assets + u'/'));
    ASSERT_TRUE(window.wait_for(QStringLiteral("typeof zunRenderDom === 'function' && !window.zunStale")));
    ASSERT_TRUE(window.wait_for(QStringLiteral("Array.from(document.images).every(i => i.complete)")));
    // "../" stops at the asset folder's root, as in any address.
    EXPECT_EQ(window.eval(QStringLiteral("Array.from(document.images).map(i => i.alt + '=' + i.naturalWidth).join(' ')"))
                  .toString(),
              QStringLiteral("a=3 b=0 c=3"));
}

TEST_F(PreviewPage, CopyPutsOnlyPlainText) {
    window.render(QStringLiteral("**Жирный** и *курсив* 漢字\n"));
    const QVariantList copied =
        window
            .eval(QStringLiteral(
                "(function () { var range = document.createRange();"
                " range.selectNodeContents(document.querySelector('#content p'));"
                " var selection = window.getSelection(); selection.removeAllRanges(); selection.addRange(range);"
                " var data = new DataTransfer();"
                " var event = new ClipboardEvent('copy', {clipboardData: data, bubbles: true, cancelable: true});"
                " document.querySelector('#content p').dispatchEvent(event);"
                " return [Array.from(data.types).join(','), data.getData('text/plain'), event.defaultPrevented]; })()"))
            .toList();
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[0].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(copied[1].toString(), QStringLiteral("Жирный и курсив 漢字"));
    EXPECT_TRUE(copied[2].toBool());
}

TEST_F(PreviewPage, NothingInTheTextCanPostOrRunScript) {
    window.render(QStringLiteral(
        "<script>zunPost('zun:edit-end')</script>\n\n"
        "[x](javascript:zunPost('zun:edit-end')) [y](JaVaScRiPt:alert(1)) [z](data:text/html,<b>)\n\n"
        "<img src=\"missing.png\" onerror=\"zunPost('zun:edit-end')\">\n\n"
        "<iframe src=\"javascript:parent.zunPost('zun:edit-end')\"></iframe>\n\n"
        "```mermaid\ngraph TD\n  A[One] --> B[Two]\n  click A call zunPost(\"zun:edit-end\")\n"
        "  click B href \"javascript:zunPost('zun:edit-end')\"\n```\n"));
    EXPECT_TRUE(window.wait_for(QStringLiteral("document.querySelector('div.mermaid svg') !== null")));
    EXPECT_EQ(window.eval(QStringLiteral("document.querySelectorAll('#content script, #content img, #content iframe,"
                                         " #content [onerror], #content a[href^=\"javascript\" i],"
                                         " #content a[href^=\"data\"]').length"))
                  .toInt(),
              0);
    // Click everything clickable, then post a mark: nothing may come before it.
    window.eval(QStringLiteral("document.querySelectorAll('#content a, #content svg g, #content .node').forEach("
                               "e => e.dispatchEvent(new MouseEvent('click', {bubbles: true})))"));
    window.eval(QStringLiteral("zunPost('mark')"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.messages.isEmpty(); }, zun_test::kPageWaitMs));
    EXPECT_EQ(window.messages, QStringList{QStringLiteral("\"mark\"")});
}

}  // namespace
