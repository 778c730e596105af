#include "app/projects/vcs/source_control_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/projects/vcs/change_list_model.h"
#include "app/projects/vcs/change_row_delegate.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

constexpr int kAxisStaged = EDITOR_VCS_DIFF_STAGED;
constexpr int kAxisWorktree = EDITOR_VCS_DIFF_WORKTREE;

QString hex(const QColor& color) { return color.name(QColor::HexRgb); }

}  // namespace

SourceControlPanel::SourceControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sourceControlPanel"));
    help::set_context(this, help::kGitLink);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new QLabel(tr("SOURCE CONTROL"), this);
    title->setObjectName(QStringLiteral("sourceControlTitle"));
    title->setContentsMargins(12, 8, 12, 6);
    column->addWidget(title);

    message_ = new QPlainTextEdit(this);
    message_->setObjectName(QStringLiteral("sourceControlMessage"));
    message_->setFixedHeight(56);
    message_->installEventFilter(this);
    connect(message_, &QPlainTextEdit::textChanged, this, &SourceControlPanel::update_commit_enabled);
    column->addWidget(message_);
    set_branch(QString());

    commit_ = new QPushButton(tr("\u2713  Commit"), this);
    commit_->setObjectName(QStringLiteral("sourceControlCommit"));
    commit_->setFixedHeight(30);
    commit_->setEnabled(false);
    connect(commit_, &QPushButton::clicked, this, &SourceControlPanel::do_commit);
    column->addWidget(commit_);

    model_ = new ChangeListModel(this);
    delegate_ = new ChangeRowDelegate(this);
    delegate_->open_diff = [this](const QString& path, bool staged) {
        emit openDiff(path, staged ? kAxisStaged : kAxisWorktree);
    };
    delegate_->stage_file = [this](const QString& path) { emit stageFile(path); };
    delegate_->unstage_file = [this](const QString& path) { emit unstageFile(path); };
    delegate_->stage_all = [this] { emit stageAll(); };
    delegate_->unstage_all = [this] { emit unstageAll(); };
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("sourceControlList"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QListView::customContextMenuRequested, this, &SourceControlPanel::show_context_menu);
    column->addWidget(list_, 1);

    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("sourceControlEmpty"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->hide();
    column->addWidget(empty_, 1);

    apply_theme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SourceControlPanel::apply_theme);
}

void SourceControlPanel::set_changes(const QVector<ChangeItem>& items) {
    empty_->hide();
    list_->show();
    QVector<const ChangeItem*> staged;
    QVector<const ChangeItem*> unstaged;
    for (const ChangeItem& item : items) {
        if (item.index_status != EDITOR_VCS_STATUS_NONE) staged.append(&item);
        if (item.worktree_status != EDITOR_VCS_STATUS_NONE) unstaged.append(&item);
    }
    staged_count_ = static_cast<int>(staged.size());
    unstaged_count_ = static_cast<int>(unstaged.size());

    QVector<PanelRow> rows;
    rows.reserve(staged.size() + unstaged.size() + 2);
    const auto add_section = [&rows](const QVector<const ChangeItem*>& section, bool is_staged) {
        if (section.isEmpty()) return;
        PanelRow head;
        head.is_header = true;
        head.staged = is_staged;
        head.count = static_cast<int>(section.size());
        rows.append(head);
        for (const ChangeItem* item : section) {
            PanelRow row;
            row.staged = is_staged;
            row.abs_path = item->abs_path;
            row.name = item->name;
            row.folder = item->folder;
            row.status = is_staged ? item->index_status : item->worktree_status;
            rows.append(std::move(row));
        }
    };
    add_section(staged, true);
    add_section(unstaged, false);
    model_->set_rows(std::move(rows));
    update_commit_enabled();
}

void SourceControlPanel::set_empty_state(const QString& text) {
    model_->set_rows({});
    staged_count_ = 0;
    unstaged_count_ = 0;
    list_->hide();
    empty_->setText(text);
    empty_->show();
    update_commit_enabled();
}

void SourceControlPanel::set_branch(const QString& name) {
    branch_ = name.isEmpty() ? QStringLiteral("main") : name;
    message_->setPlaceholderText(tr("Message (Ctrl+Enter to commit on %1)").arg(branch_));
}

void SourceControlPanel::clear_message() { message_->clear(); }

QString SourceControlPanel::empty_state_text() const { return empty_->isHidden() ? QString() : empty_->text(); }

void SourceControlPanel::apply_content_font(const QFont& font) {
    list_->setFont(font);
    list_->doItemsLayout();
    list_->viewport()->update();
}

void SourceControlPanel::apply_theme() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    setStyleSheet(QStringLiteral("background:%1;").arg(hex(tokens.panel)));
    empty_->setStyleSheet(QStringLiteral("color:%1;").arg(hex(tokens.textFaint)));
    message_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;"
                                           "border-radius:2px;}QPlainTextEdit:disabled{color:%4;}")
                                .arg(hex(tokens.bg), hex(tokens.text), hex(tokens.border), hex(tokens.textFaint)));
    commit_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:#ffffff;border:none;border-radius:2px;}"
                                          "QPushButton:disabled{background:%2;color:%3;}")
                               .arg(hex(tokens.accent), hex(tokens.chrome2), hex(tokens.textFaint)));
    update();
}

void SourceControlPanel::update_commit_enabled() {
    const bool staged = staged_count_ >= 1;
    message_->setEnabled(staged);
    commit_->setEnabled(staged && !message_->toPlainText().trimmed().isEmpty());
}

void SourceControlPanel::do_commit() {
    const QString message = message_->toPlainText().trimmed();
    if (staged_count_ >= 1 && !message.isEmpty()) emit commitRequested(message);
}

bool SourceControlPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == message_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            do_commit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SourceControlPanel::show_context_menu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    if (!index.isValid()) return;
    const bool staged = index.data(ChangeListModel::StagedRole).toBool();
    QMenu menu(this);
    if (index.data(ChangeListModel::IsHeaderRole).toBool()) {
        if (staged) {
            menu.addAction(tr("Unstage All"), this, &SourceControlPanel::unstageAll);
        } else {
            menu.addAction(tr("Stage All"), this, &SourceControlPanel::stageAll);
            menu.addAction(tr("Discard All Changes"), this, &SourceControlPanel::discardAll);
        }
    } else {
        const QString path = index.data(ChangeListModel::AbsPathRole).toString();
        if (staged) {
            menu.addAction(tr("Unstage Changes"), this, [this, path] { emit unstageFile(path); });
        } else {
            menu.addAction(tr("Stage Changes"), this, [this, path] { emit stageFile(path); });
            if (index.data(ChangeListModel::StatusRole).toUInt() == EDITOR_VCS_STATUS_UNTRACKED) {
                menu.addAction(tr("Add to .gitignore"), this, [this, path] { emit ignoreFile(path); });
            } else {
                menu.addAction(tr("Discard Changes"), this, [this, path] { emit discardFile(path); });
            }
        }
        menu.addAction(tr("Open Changes"), this,
                       [this, path, staged] { emit openDiff(path, staged ? kAxisStaged : kAxisWorktree); });
    }
    menu.exec(list_->viewport()->mapToGlobal(at));
}

}  // namespace zun_app
