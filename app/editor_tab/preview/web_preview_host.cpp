#include "app/editor_tab/preview/web_preview_host.h"

namespace zun_app {

bool WebPreviewHost::load(const QString& directory) {
    Q_UNUSED(directory);
    return markdown_provider != nullptr || html_provider != nullptr;
}

}  // namespace zun_app
