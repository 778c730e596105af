// The text editor tab as the tab benchmarks drive it: a fixed monospace font
// and a 1000 x 800 px window, shown.
#pragma once

#include <QCoreApplication>
#include <QFont>

#include <filesystem>
#include <memory>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"

namespace bench {

inline std::unique_ptr<zun_app::EditorWidget> make_tab(editor::PluginManager& plugins) {
    auto tab = std::make_unique<zun_app::EditorWidget>(plugins, nullptr);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    tab->view()->set_font_override(font);
    tab->resize(1000, 800);
    tab->show();
    QCoreApplication::processEvents();
    return tab;
}

}  // namespace bench
