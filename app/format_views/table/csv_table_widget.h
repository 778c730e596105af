// Interim stand-in (replaced by the open-road work): a table tab that shows no cells; it only keeps its file and its two signals.
#pragma once

#include "app/format_views/placeholder/placeholder_tab.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class CsvTableWidget : public PlaceholderTab {
    Q_OBJECT

public:
    explicit CsvTableWidget(editor::PluginManager&, QWidget* parent = nullptr) : PlaceholderTab(parent) {}

signals:
    void openAsTextRequested(const QString& path);
    void rowColChanged(int row, int column);
};

}  // namespace zun_app
