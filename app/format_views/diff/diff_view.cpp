#include "app/format_views/diff/diff_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "app/format_views/diff/diff_body.h"
#include "app/format_views/diff/diff_columns_header.h"
#include "app/format_views/diff/diff_top_bar.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

DiffView::DiffView(QWidget* parent) : DocumentTab(parent) {
    help::set_context(this, help::kGitLink);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    top_bar_ = new DiffTopBar(&model_, this);
    top_bar_->setFixedHeight(34);
    top_bar_->set_action([this] { file_action(); });
    header_ = new DiffColumnsHeader(&model_, this);
    header_->setFixedHeight(30);
    body_ = new DiffBody(&model_, this);
    body_->set_hunk_callback([this](int op, int hunk) { hunk_action(op, hunk); });

    column->addWidget(top_bar_);
    column->addWidget(header_);
    column->addWidget(body_, 1);

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        top_bar_->update();
        header_->update();
        relayout_body();
    });
    relayout_body();
}

DiffView::~DiffView() {
    // The children point at the model, which goes before QWidget deletes them.
    delete body_;
    delete header_;
    delete top_bar_;
}

void DiffView::relayout_body() {
    body_->rebuild_layout();
    body_->update_scrollbars();
    body_->viewport()->update();
}

void DiffView::set_model(const DiffModel& model) {
    model_ = model;
    top_bar_->update();
    header_->update();
    relayout_body();
}

std::optional<DiffHunk> DiffView::hunk(int index) const {
    if (index < 0 || index >= model_.hunks.size()) return std::nullopt;
    return model_.hunks[index];
}

void DiffView::setActionsBlocked(bool blocked, const QString& reason) {
    actions_blocked_ = blocked;
    blocked_reason_ = reason;
    top_bar_->set_blocked(blocked);
    body_->set_blocked(blocked);
    body_->set_blocked_reason(reason);
    top_bar_->update();
    relayout_body();
}

std::filesystem::path DiffView::current_path() const { return std::filesystem::path(model_.abs_path.toStdString()); }

void DiffView::copy() {
    QString text;
    for (const DiffRow& row : model_.rows) {
        if (row.kind == kDiffRowRemoved) continue;
        text += row.text;
        text += QLatin1Char('\n');
    }
    QGuiApplication::clipboard()->setText(text);
}

void DiffView::file_action() {
    if (actions_blocked_ || model_.abs_path.isEmpty() || (model_.added == 0 && model_.removed == 0)) return;
    if (model_.staged == 1) {
        emit unstageRequested(model_.abs_path);
    } else {
        emit stageRequested(model_.abs_path);
    }
}

void DiffView::hunk_action(int op, int hunk) {
    if (actions_blocked_ || model_.abs_path.isEmpty()) return;
    emit hunkApplyRequested(model_.abs_path, op, hunk);
}

}  // namespace zun_app
