// The source of the web preview providers for the editor tabs of one window:
// the Markdown provider and the HTML provider, each handed the page renderer
// when it is bound, and the metadata of every bound plug-in for the Plugins
// panel.
//
// For now the host binds nothing: the web preview plug-ins and their
// interfaces do not exist yet, so `load` finds no provider and the tabs fall
// back to the plain Markdown preview and show no HTML preview.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace zun_app {

class IMarkdownPreviewProvider;
class IHtmlViewerProvider;

class WebPreviewHost {
public:
    // Binds the providers found in `directory`; true when at least one is
    // bound (also by an earlier call). Binds none yet and so returns false.
    bool load(const QString& directory);

    QList<QJsonObject> metadata;  // bound plug-ins in load order, renderer first
    IMarkdownPreviewProvider* markdown_provider = nullptr;
    IHtmlViewerProvider* html_provider = nullptr;
};

}  // namespace zun_app
