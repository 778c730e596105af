#include "app/projects/panels/project_tree_panel.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/projects/panels/folder_watcher.h"
#include "app/projects/panels/folders_delegate.h"
#include "app/projects/panels/folders_marks.h"
#include "app/projects/panels/folders_style.h"
#include "app/projects/panels/folders_tree.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

constexpr int kHeadHeight = 36;
constexpr int kHeadButtonSize = 22;

}  // namespace

ProjectTreePanel::ProjectTreePanel(QWidget* parent) : ProjectTreePanel(parent, disk_folder_source()) {}

ProjectTreePanel::ProjectTreePanel(QWidget* parent, std::shared_ptr<const FolderSource> source)
    : QWidget(parent), model_(new MultiRootFileModel(this, std::move(source))) {
    build();
}

ProjectTreePanel::~ProjectTreePanel() = default;

void ProjectTreePanel::build() {
    help::set_context(this, help::kProjectsLink);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head_ = build_head();
    layout->addWidget(head_);

    hint_ = new QLabel(tr("Zun project has no folders. Add one from the list below: its context menu → “Add Folder "
                          "to Project”."),
                       this);
    hint_->setObjectName(QStringLiteral("foldersHint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setContentsMargins(14, 8, 14, 4);
    layout->addWidget(hint_);

    tree_ = new FoldersTree(this);
    tree_->setObjectName(QStringLiteral("foldersTree"));
    tree_->setHeaderHidden(true);
    tree_->setIndentation(0);
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(false);
    // Rows of differing heights scroll by rows: by pixels the view would sum
    // the height of every row, a million of them in a big tree.
    tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    tree_->setItemDelegate(new FoldersDelegate(tree_));
    tree_->setExpandsOnDoubleClick(false);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setMouseTracking(true);
    tree_->viewport()->setAttribute(Qt::WA_Hover);  // the row under the pointer gets its fill
    tree_->setDragEnabled(true);
    tree_->setDragDropMode(QAbstractItemView::DragOnly);
    tree_->setModel(model_);
    layout->addWidget(tree_, 1);

    empty_state_ = build_empty_state();
    layout->addWidget(empty_state_, 1);

    drop_zone_ = new QFrame(this);
    drop_zone_->setObjectName(QStringLiteral("foldersDropZone"));
    drop_zone_->setAttribute(Qt::WA_TransparentForMouseEvents);
    drop_zone_->hide();

    watcher_ = new FolderWatcher(this);
    watcher_->setObjectName(QStringLiteral("foldersWatcher"));

    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        if (parent.isValid()) return;
        install_separator_widget();
        install_section_widgets();
    });
    connect(model_, &QAbstractItemModel::rowsMoved, this, [this](const QModelIndex& parent) {
        if (parent.isValid()) return;
        install_separator_widget();
        install_section_widgets();
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Once per turn, however many rows a refresh takes away.
        if (prune_queued_) return;
        prune_queued_ = true;
        QMetaObject::invokeMethod(this, [this] { prune_watched(); }, Qt::QueuedConnection);
    });
    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        make_row_folder_active(index);
        if (index.data(MultiRootFileModel::IsDirRole).toBool()) tree_->setExpanded(index, !tree_->isExpanded(index));
    });
    connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.data(MultiRootFileModel::IsDirRole).toBool()) return;
        emit openFileRequested(index.data(MultiRootFileModel::PathRole).toString());
    });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (applying_roots_ || (QGuiApplication::mouseButtons() & Qt::RightButton)) return;
        make_row_folder_active(current);
    });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) { watch_directory(index); });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& index) { unwatch_directory(index); });
    connect(tree_, &QWidget::customContextMenuRequested, this, &ProjectTreePanel::show_context_menu);
    connect(watcher_, &FolderWatcher::directoryChanged, this, &ProjectTreePanel::on_directory_changed);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ProjectTreePanel::apply_theme);

    apply_theme();
    update_head();
    update_empty_state();
}

QToolButton* ProjectTreePanel::init_head_action(QToolButton* button, const QString& text, const QString& tool_tip) {
    button->setObjectName(QStringLiteral("foldersAction"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kHeadButtonSize, kHeadButtonSize);
    button->setText(text);
    button->setToolTip(tool_tip);
    return button;
}

QWidget* ProjectTreePanel::build_head() {
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("foldersHead"));
    head->setAttribute(Qt::WA_StyledBackground);
    head->setFixedHeight(kHeadHeight);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(2);
    title_ = new QLabel(tr("Folders"), head);
    title_->setObjectName(QStringLiteral("foldersTitle"));
    row->addWidget(title_);
    row->addStretch();

    open_folder_button_ = init_head_action(new QToolButton(head), QStringLiteral("+"), tr("Open Folder"));
    connect(open_folder_button_, &QToolButton::clicked, this, &ProjectTreePanel::openFolderRequested);
    row->addWidget(open_folder_button_);

    projects_button_ = new DotsButton(head);
    init_head_action(projects_button_, QString(), tr("Projects Menu"));
    projects_button_->setAccessibleName(tr("Projects Menu"));
    projects_button_->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(projects_button_);

    auto* collapse = init_head_action(new QToolButton(head), QStringLiteral("\u2212"), tr("Collapse All"));
    connect(collapse, &QToolButton::clicked, this, [this] { tree_->collapseAll(); });
    row->addWidget(collapse);

    head->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(head, &QWidget::customContextMenuRequested, this, [this, head](const QPoint& at) {
        if (project_menu_ != nullptr && !model_->section_ids().isEmpty()) project_menu_->popup(head->mapToGlobal(at));
    });
    return head;
}

QWidget* ProjectTreePanel::build_empty_state() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("foldersEmpty"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(22, 0, 22, 0);
    column->setSpacing(10);
    column->addStretch();
    auto* text = new QLabel(tr("No folders open yet."), page);
    text->setObjectName(QStringLiteral("foldersEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* open_folder = new QPushButton(tr("Open Folder…"), page);
    open_folder->setObjectName(QStringLiteral("foldersOpenFolder"));
    open_folder->setDefault(true);
    connect(open_folder, &QPushButton::clicked, this, &ProjectTreePanel::openFolderRequested);
    column->addWidget(open_folder);
    auto* open_project = new QPushButton(tr("Open Project…"), page);
    open_project->setObjectName(QStringLiteral("foldersOpenProject"));
    connect(open_project, &QPushButton::clicked, this, &ProjectTreePanel::openProjectRequested);
    column->addWidget(open_project);
    column->addStretch();
    return page;
}

void ProjectTreePanel::apply_theme() {
    setStyleSheet(folders_stylesheet(ThemeManager::instance().tokens()));
    tree_->viewport()->update();
}

void ProjectTreePanel::update_head() {
    const bool projects = !model_->section_ids().isEmpty();
    title_->setText(projects ? tr("Projects") : tr("Folders"));
    open_folder_button_->setVisible(!projects);
    projects_button_->setVisible(projects);
    hint_->setVisible(model_->has_empty_section());
}

void ProjectTreePanel::update_empty_state() {
    const bool nothing_open = model_->section_ids().isEmpty() && model_->roots().isEmpty();
    tree_->setVisible(!nothing_open);
    empty_state_->setVisible(nothing_open);
}

template <class Change>
void ProjectTreePanel::change_roots(Change change) {
    const QStringList old_roots = model_->roots();
    const QStringList old_free = model_->free_roots();
    const QString old_active = model_->active_root();
    // A current row inside a folder that goes is gone with it; the new
    // current row is then the active root's.
    const bool had_current = tree_->currentIndex().isValid();
    {
        const QScopedValueRollback applying(applying_roots_, true);
        change();
        update_head();
        update_empty_state();
        install_separator_widget();
        install_section_widgets();
        const QStringList new_roots = model_->roots();
        const bool all_kept = std::all_of(old_roots.begin(), old_roots.end(),
                                          [&](const QString& r) { return new_roots.contains(r); });
        const QModelIndex current = tree_->currentIndex();
        if ((had_current || current.isValid()) && (model_->active_root() != old_active ||
                                  (!all_kept && model_->root_for_index(current) != model_->active_root())))
            move_current_row_to_active();
    }
    emit_changes(old_roots, old_free, old_active);
}

void ProjectTreePanel::emit_changes(const QStringList& old_roots, const QStringList& old_free,
                                    const QString& old_active) {
    if (model_->free_roots() != old_free) emit freeRootsChanged();
    if (model_->roots() != old_roots) emit rootsChanged();
    if (model_->active_root() != old_active) {
        tree_->viewport()->update();
        emit activeRootChanged();
    }
}

void ProjectTreePanel::add_root(const QString& path) {
    change_roots([&] { model_->add_root(path); });
}

void ProjectTreePanel::remove_root(const QString& path) {
    change_roots([&] { model_->remove_root(path); });
}

void ProjectTreePanel::set_projects(const QList<MultiRootFileModel::ProjectSection>& sections) {
    change_roots([&] {
        model_->set_projects(sections);
        unsaved_projects_.clear();
    });
}

void ProjectTreePanel::set_active_root(const QString& path) {
    const QString old_active = model_->active_root();
    model_->set_active_root(path);
    if (model_->active_root() == old_active) return;
    move_current_row_to_active();
    tree_->viewport()->update();
    emit activeRootChanged();
}

QString ProjectTreePanel::active_root() const { return model_->active_root(); }
QStringList ProjectTreePanel::roots() const { return model_->roots(); }
QStringList ProjectTreePanel::free_roots() const { return model_->free_roots(); }
QStringList ProjectTreePanel::project_roots() const { return model_->project_roots(); }
QStringList ProjectTreePanel::project_roots(const QString& project_file) const {
    return model_->project_roots(project_file);
}
QString ProjectTreePanel::current_project() const { return model_->active_section(); }

void ProjectTreePanel::set_project_menu(QMenu* menu) {
    project_menu_ = menu;
    projects_button_->setMenu(menu);
}

void ProjectTreePanel::apply_content_font(const QFont& font) {
    tree_->setFont(font);
    tree_->doItemsLayout();
    tree_->viewport()->update();
}

void ProjectTreePanel::move_current_row_to_active() {
    const QModelIndex current = tree_->currentIndex();
    const QString active = model_->active_root();
    if (current.isValid() && model_->root_for_index(current) == active) return;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex top = model_->index(row, 0);
        if (!top.data(MultiRootFileModel::InActiveRootRole).toBool()) continue;
        tree_->selectionModel()->setCurrentIndex(top, QItemSelectionModel::Clear);
        return;
    }
}

void ProjectTreePanel::make_row_folder_active(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QString root = model_->root_for_index(index);
    QModelIndex top = index;
    while (top.parent().isValid()) top = top.parent();
    if (top.data(MultiRootFileModel::IsProjectFolderRole).toBool()) {
        const QString project = top.data(MultiRootFileModel::SectionRole).toString();
        if (!model_->project_roots(project).contains(root)) return;
    }
    if (!root.isEmpty()) set_active_root(root);
}

}  // namespace zun_app
