#include "app/settings_themes/widgets/recovery_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/settings_themes/widgets/notice_bar.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_when_shown.h"

namespace zun_app {

RecoveryBanner::RecoveryBanner(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      apply_button_(new QPushButton(tr("Apply"), this)),
      beside_button_(new QPushButton(tr("Open beside"), this)),
      discard_button_(new QPushButton(tr("Discard"), this)) {
    prepare_notice_label(label_);
    label_->setWordWrap(true);
    apply_button_->setObjectName(QStringLiteral("rbApply"));
    beside_button_->setObjectName(QStringLiteral("rbBeside"));
    discard_button_->setObjectName(QStringLiteral("rbDiscard"));
    QPushButton* help = make_help_button(this, tr("Learn more"), QStringLiteral("rbHelp"));

    QHBoxLayout* row = notice_bar_row(this);
    row->addWidget(label_, 1);
    row->addWidget(apply_button_);
    row->addWidget(beside_button_);
    row->addWidget(discard_button_);
    row->addWidget(help);

    connect(apply_button_, &QPushButton::clicked, this, &RecoveryBanner::applyRequested);
    connect(beside_button_, &QPushButton::clicked, this, &RecoveryBanner::besideRequested);
    connect(discard_button_, &QPushButton::clicked, this, &RecoveryBanner::discardRequested);
    connect(help, &QPushButton::clicked, this, &RecoveryBanner::learnMoreRequested);

    new ThemeWhenShown(this, [this] { apply_theme(); });
    apply_theme();
    hide();
}

RecoveryBanner::~RecoveryBanner() = default;

void RecoveryBanner::apply_theme() {
    setStyleSheet(notice_bar_stylesheet(ThemeManager::instance().tokens(), QStringLiteral("zun_app--RecoveryBanner"),
                                        QStringLiteral("rbHelp")));
}

void RecoveryBanner::show_state(const QString& text, bool apply, bool beside) {
    label_->setText(text);
    apply_button_->setVisible(apply);
    beside_button_->setVisible(beside);
    show();
}

void RecoveryBanner::show_conflict(const QString& name, bool offer_beside) {
    show_state(tr("%1 changed on disk since the last session. Apply its unsaved changes to the new version?").arg(name),
               true, offer_beside);
}

void RecoveryBanner::show_not_applicable(const QString& name, int unfit, int total) {
    // One pass, so a "%2" in the name stays as it is.
    show_state(tr("%1 changed on disk: %2 of %3 unsaved changes from the last session no longer fit it.")
                   .arg(name, QString::number(unfit), QString::number(total)),
               false, false);
}

void RecoveryBanner::show_not_fitting(const QString& name, int count) {
    const QString text =
        count < 1
            ? tr("%1 changed on disk: the unsaved changes from the last session no longer fit it.").arg(name)
            : tr("%1 changed on disk: the unsaved changes from the last session no longer fit it (not fitting: %2).")
                  .arg(name, QString::number(count));
    show_state(text, false, false);
}

void RecoveryBanner::show_base_missing(const QString& name) {
    show_state(tr("%1 was deleted: the unsaved changes from the last session have nothing to apply to.").arg(name),
               false, false);
}

void RecoveryBanner::show_file_missing(const QString& name) {
    show_state(tr("%1 does not exist. Restore the unsaved text from the last session? Saving it creates the file.")
                   .arg(name),
               true, true);
}

void RecoveryBanner::show_failed() {
    show_state(tr("The unsaved changes from the last session could not be restored."), false, false);
}

void RecoveryBanner::show_with(const QString& text, bool buttons) { show_state(text, buttons, buttons); }

void RecoveryBanner::hide_banner() { hide(); }

}  // namespace zun_app
