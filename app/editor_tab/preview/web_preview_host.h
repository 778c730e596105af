// The source of the web preview providers for the editor tabs of one window:
// it finds, loads and casts the three web preview plug-ins of a folder (the
// page renderer first, then the Markdown provider and the HTML provider),
// hands each provider the renderer, and keeps the metadata of every plug-in
// it bound for the Plugins panel.
//
// A bound plug-in stays loaded until the process ends; the host never
// deletes a plug-in instance and does not keep the renderer itself (only the
// providers hold it). Each missing plug-in gives one warning line on
// standard error. GUI thread only.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "editor/PluginAPI/web_preview_api.h"

namespace zun_app {

class WebPreviewHost {
public:
    // Binds the plug-ins of `directory`; true when at least one provider is
    // bound, also by an earlier call (which makes this call do nothing).
    // Without the renderer no provider is looked for.
    bool load(const QString& directory);

    QList<QJsonObject> metadata;  // "MetaData" of each bound plug-in, renderer first
    IMarkdownPreviewProvider* markdown_provider = nullptr;
    IHtmlViewerProvider* html_provider = nullptr;
};

}  // namespace zun_app
