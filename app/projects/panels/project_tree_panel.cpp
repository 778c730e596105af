#include "app/projects/panels/project_tree_panel.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace zun_app {

ProjectTreePanel::ProjectTreePanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    list_ = new QLabel(this);
    list_->setTextFormat(Qt::PlainText);  // folder names are shown as they are
    list_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    list_->setWordWrap(true);
    layout->addWidget(list_, 1);
}

void ProjectTreePanel::add_root(const QString& folder) {
    if (folder.isEmpty() || roots_.contains(folder)) return;
    roots_.append(folder);
    QStringList shown;
    for (const QString& root : roots_) shown.append(QDir::toNativeSeparators(root));
    list_->setText(shown.join(QLatin1Char('\n')));
    emit rootsChanged();
    emit freeRootsChanged();
}

void ProjectTreePanel::set_active_root(const QString& folder) {
    if (active_root_ == folder) return;
    active_root_ = folder;
    emit activeRootChanged();
}

void ProjectTreePanel::apply_content_font(const QFont& font) { list_->setFont(font); }

}  // namespace zun_app
