// The plain Markdown page of an editor tab, used when no Markdown preview
// provider is bound: a read-only text browser that renders Markdown itself
// and opens web links in the system's browser.
#pragma once

#include <QString>
#include <QTextBrowser>

namespace zun_app {

class MarkdownPreview : public QTextBrowser {
    Q_OBJECT

public:
    // Qt's extended Markdown dialect (GitHub flavour: tables, strikethrough,
    // task lists, autolinks), not plain CommonMark.
    static constexpr int kMarkdownFeatures = 0x104F0C;

    explicit MarkdownPreview(QWidget* parent = nullptr);

    // Renders `markdown` and shows the top of the result.
    void render_markdown(const QString& markdown);
};

}  // namespace zun_app
