#include "app/search_panel/panel/find_in_files_dock.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zun_app {

FindInFilesDock::FindInFilesDock(editor::PluginManager& plugins, QWidget* parent)
    : QWidget(parent), plugins_(plugins) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    query_ = new QLineEdit(this);
    query_->setPlaceholderText(tr("Find in files"));
    layout->addWidget(query_);
    layout->addStretch(1);
}

void FindInFilesDock::cancel_search() { ++cancel_requests_; }

void FindInFilesDock::focus_input() {
    query_->setFocus(Qt::OtherFocusReason);
    query_->selectAll();
}

}  // namespace zun_app
