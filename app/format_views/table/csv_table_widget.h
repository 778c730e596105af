// A table tab for delimited text (CSV, TSV).
//
// Stand-in for the table view: it checks that the file is a readable
// regular file and that a format reader plug-in claims its extension, and
// shows a line with an Open as Text button; it shows no cells, so
// rowColChanged is never emitted.
#pragma once

#include "app/format_views/placeholder/placeholder_tab.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class CsvTableWidget : public PlaceholderTab {
    Q_OBJECT

public:
    explicit CsvTableWidget(editor::PluginManager& plugins, QWidget* parent = nullptr);

    bool load_file(const std::filesystem::path& path);

signals:
    // The user asks for the same file in a text tab.
    void openAsTextRequested(const QString& path);
    void rowColChanged(int row, int column);

private:
    editor::PluginManager& plugins_;
};

}  // namespace zun_app
