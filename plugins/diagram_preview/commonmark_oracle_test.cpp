// The CommonMark reference examples (the commonmark-spec package) rendered
// by the preview page's own markdown-it in the real web engine, with the
// source-line attributes taken out again, against the same markdown-it in
// node with the same options: the page's wrapping of the renderer changes no
// output. Prints how many examples each renders to exactly the expected HTML
// of the example (raw HTML is off in the page by design), beside
// markdown-it's CommonMark preset and cmark.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>

#include "qt_printers.h"
#include "preview_window.h"

namespace {

using zun_test::PreviewWindow;

TEST(CommonMarkOracle, ThePageRendersTheCommonMarkExamplesAsMarkdownItDoesInNode) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    ASSERT_FALSE(node.isEmpty()) << "node is not installed (scripts/setup)";
    QStringList arguments{QStringLiteral(ZUN_WEB_ASSETS_SOURCE "/commonmark_examples.js")};
    const bool have_cmark = !QStandardPaths::findExecutable(QStringLiteral("cmark")).isEmpty();
    if (have_cmark) arguments << QStringLiteral("--cmark");
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(ZUN_WEB_ASSETS_SOURCE));
    process.start(node, arguments);
    ASSERT_TRUE(process.waitForFinished(240000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject oracle = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray examples = oracle.value(QLatin1String("examples")).toArray();
    ASSERT_GT(examples.size(), 600);

    PreviewWindow window;
    ASSERT_TRUE(window.ready());
    window.show();
    window.render(QStringLiteral("# CommonMark"));
    const QString script = QStringLiteral(
        "(function (examples) { var equal = 0, wrapped = 0;"
        " examples.forEach(function (e) {"
        "   var out = md.render(e.markdown);"
        "   if (/ data-l[se]=/.test(out)) wrapped++;"
        "   if (out.replace(/ data-l[se]=(\"\\d+\"|\\d+)/g, '') === e.html) equal++; });"
        " return [equal, wrapped]; })(%1)")
                               .arg(QString::fromUtf8(QJsonDocument(examples).toJson(QJsonDocument::Compact)));
    const QVariantList counts = window.eval(script).toList();
    ASSERT_EQ(counts.size(), 2);
    const int page = counts[0].toInt();
    const int in_node = oracle.value(QLatin1String("page_options")).toInt();
    std::printf("commonmark examples rendered as specified, of %lld: page %d, markdown-it in node %d, "
                "markdown-it commonmark preset %d, cmark %s\n",
                static_cast<long long>(examples.size()), page, in_node,
                oracle.value(QLatin1String("commonmark_preset")).toInt(),
                have_cmark ? QByteArray::number(oracle.value(QLatin1String("cmark")).toInt()).constData()
                           : "not installed");
    EXPECT_GT(counts[1].toInt(), 500);  // the page's renderer did mark its blocks
    EXPECT_EQ(page, in_node);
}

}  // namespace
