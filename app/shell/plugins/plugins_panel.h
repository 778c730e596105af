// The Plugins side panel: one row per loaded plug-in with its switch.
//
// Stand-in: an empty panel; the Plugins panel issue fills it in place.
#pragma once

#include <QWidget>

namespace zun_app {

class PluginsPanel : public QWidget {
    Q_OBJECT

public:
    explicit PluginsPanel(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace zun_app
