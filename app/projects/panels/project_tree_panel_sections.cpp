// The index widgets on the tree's project header rows and separator row, and
// the projects' unsaved marks.
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include "app/projects/panels/folders_marks.h"
#include "app/projects/panels/folders_style.h"
#include "app/projects/panels/project_tree_panel.h"

namespace zun_app {

namespace {

constexpr char kSectionProperty[] = "section";

}  // namespace

void ProjectTreePanel::install_section_widgets() {
    for (const QString& file : model_->section_ids()) {
        const int row = model_->header_row(file);
        if (row < 0) continue;
        const QModelIndex index = model_->index(row, 0);
        QWidget* widget = tree_->indexWidget(index);
        if (widget == nullptr) {
            widget = build_section_widget(file);
            tree_->setIndexWidget(index, widget);
        }
        if (auto* mark = widget->findChild<UnsavedMark*>(QStringLiteral("foldersProjectUnsaved")))
            mark->setVisible(unsaved_projects_.contains(file));
    }
}

QWidget* ProjectTreePanel::build_section_widget(const QString& project_file) {
    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("foldersSectionHead"));
    head->setProperty(kSectionProperty, project_file);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(14, 6, 8, 0);
    row->setSpacing(2);

    auto* icon = new ProjectIcon(head);
    icon->setObjectName(QStringLiteral("foldersProjectIcon"));
    icon->setFixedSize(18, 14);
    row->addWidget(icon);

    auto* name = new QLabel(model_->section_name(project_file), head);
    name->setObjectName(QStringLiteral("foldersProjectName"));
    name->setTextFormat(Qt::PlainText);
    QFont font = name->font();
    font.setPointSizeF(kProjectNamePixels * 72.0 / name->logicalDpiY());
    font.setWeight(QFont::Weight(kProjectNameWeight));
    name->setFont(font);
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMaximumWidth(name->sizeHint().width());
    row->addWidget(name, 1000);
    row->addSpacing(4);

    auto* unsaved = new UnsavedMark(head);
    unsaved->setObjectName(QStringLiteral("foldersProjectUnsaved"));
    unsaved->setFixedSize(14, 14);
    const QString unsaved_text =
        tr("Zun project file is not being written. The folders shown here differ from the file.");
    unsaved->setToolTip(unsaved_text);
    unsaved->setAccessibleName(unsaved_text);
    unsaved->hide();
    row->addWidget(unsaved);
    row->addStretch();

    auto* menu = new QMenu(head);
    connect(menu->addAction(tr("Rename Project…")), &QAction::triggered, this,
            [this, project_file] { emit renameProjectRequested(project_file); });
    connect(menu->addAction(tr("Search Settings…")), &QAction::triggered, this,
            [this, project_file] { emit searchSettingsRequested(project_file); });
    connect(menu->addAction(tr("Close Project")), &QAction::triggered, this,
            [this, project_file] { emit closeProjectRequested(project_file); });
    auto* dots = new DotsButton(head);
    init_head_action(dots, QString(), tr("Project Menu"));
    dots->setAccessibleName(tr("Project Menu"));
    dots->setPopupMode(QToolButton::InstantPopup);
    dots->setMenu(menu);
    row->addWidget(dots);

    head->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(head, &QWidget::customContextMenuRequested, menu,
            [head, menu](const QPoint& at) { menu->popup(head->mapToGlobal(at)); });
    return head;
}

void ProjectTreePanel::install_separator_widget() {
    const int row = model_->separator_row();
    if (row < 0) return;
    const QModelIndex index = model_->index(row, 0);
    if (tree_->indexWidget(index) != nullptr) return;
    auto* separator = new QWidget;
    separator->setObjectName(QStringLiteral("foldersSeparator"));
    separator->setAttribute(Qt::WA_StyledBackground);
    auto* line = new QHBoxLayout(separator);
    line->setContentsMargins(14, 6, 8, 0);
    line->setSpacing(2);
    auto* title = new QLabel(tr("Folders"), separator);
    title->setObjectName(QStringLiteral("foldersTitle"));
    line->addWidget(title, 1);
    auto* add = init_head_action(new QToolButton(separator), QStringLiteral("+"), tr("Open Folder"));
    add->setObjectName(QStringLiteral("foldersSeparatorAdd"));
    connect(add, &QToolButton::clicked, this, &ProjectTreePanel::openFolderRequested);
    line->addWidget(add);
    tree_->setIndexWidget(index, separator);
}

void ProjectTreePanel::set_project_unsaved(const QString& project_file, bool unsaved) {
    unsaved_projects_.removeAll(project_file);
    if (unsaved && model_->section_ids().contains(project_file)) unsaved_projects_.append(project_file);
    update_head();
    install_section_widgets();
}

}  // namespace zun_app
