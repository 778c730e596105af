// Interim stand-in (replaced by the open road work): plain notice bar.
#include "app/sessions/banner/quarantine_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zun_app {

QuarantineBanner::QuarantineBanner(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    layout->addWidget(label_, 1);
    restore_ = new QPushButton(tr("Restore Anyway"), this);
    restore_->setObjectName(QStringLiteral("qbRestoreAnyway"));
    layout->addWidget(restore_);
    auto* dismiss = new QPushButton(tr("Dismiss"), this);
    dismiss->setObjectName(QStringLiteral("qbDismiss"));
    layout->addWidget(dismiss);
    connect(restore_, &QPushButton::clicked, this, [this] {
        hideBanner();
        emit restoreRequested();
    });
    connect(dismiss, &QPushButton::clicked, this, &QuarantineBanner::hideBanner);
    hide();
}

void QuarantineBanner::showSkippedRecovery(const QString& name) {
    label_->setText(tr("Unsaved changes to %1 not restored: the app crashed on them").arg(name));
    restore_->show();
    showing_ = true;
    show();
}

void QuarantineBanner::show_text(const QString& text) {
    label_->setText(text);
    restore_->hide();
    showing_ = true;
    show();
}

void QuarantineBanner::hideBanner() {
    showing_ = false;
    hide();
}

QString QuarantineBanner::text() const { return label_->text(); }

}  // namespace zun_app
