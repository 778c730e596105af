#include "app/format_views/table/csv_table_widget.h"

#include <QFile>
#include <QPushButton>

#include "editor/io/path_to_utf8.h"
#include "editor/io/regular_file.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

CsvTableWidget::CsvTableWidget(editor::PluginManager& plugins, QWidget* parent) : PlaceholderTab(parent), plugins_(plugins) {
    connect(add_action(tr("Open as Text")), &QPushButton::clicked, this, [this] {
        if (!path_empty()) emit openAsTextRequested(QFile::decodeName(current_path().c_str()));
    });
}

bool CsvTableWidget::load_file(const std::filesystem::path& path) {
    std::string extension = editor::path_to_utf8(path.extension());
    if (!extension.empty()) extension.erase(0, 1);
    if (plugins_.find_format_reader(extension) == nullptr) {
        failure_reason_ = "no format reader for this extension";
        return false;
    }
    editor::RegularFile file;
    if (!file.open(path, &failure_reason_)) return false;
    failure_reason_.clear();
    set_path(path);
    show_message(tr("%1: the table view is not available yet.").arg(QFile::decodeName(path.filename().c_str())));
    return true;
}

}  // namespace zun_app
