#include "app/projects/vcs/source_control_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zun_app {

SourceControlPanel::SourceControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sourceControlPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    list_ = new QLabel(this);
    list_->setTextFormat(Qt::PlainText);
    list_->setWordWrap(true);
    list_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(list_, 1);
    show_empty_state();
}

void SourceControlPanel::show_empty_state() { list_->setText(tr("No repository in the current folder.")); }

void SourceControlPanel::set_changes(const QVector<ChangeItem>& items, const QString& branch) {
    QStringList lines;
    if (!branch.isEmpty()) lines.append(branch);
    for (const ChangeItem& item : items) lines.append(item.status + QLatin1Char(' ') + item.path);
    if (items.isEmpty()) lines.append(tr("No changes."));
    list_->setText(lines.join(QLatin1Char('\n')));
}

QString SourceControlPanel::shown_text() const { return list_->text(); }

void SourceControlPanel::apply_content_font(const QFont& font) { list_->setFont(font); }

}  // namespace zun_app
