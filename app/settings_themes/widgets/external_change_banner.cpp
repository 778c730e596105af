#include "app/settings_themes/widgets/external_change_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/settings_themes/widgets/notice_bar.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_when_shown.h"

namespace zun_app {

ExternalChangeBanner::ExternalChangeBanner(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      reload_button_(new QPushButton(tr("Reload"), this)),
      keep_button_(new QPushButton(tr("Keep my changes"), this)) {
    prepare_notice_label(label_);
    reload_button_->setObjectName(QStringLiteral("ecbReload"));
    keep_button_->setObjectName(QStringLiteral("ecbKeep"));
    QPushButton* help = make_help_button(this, tr("Learn more"), QStringLiteral("ecbHelp"));

    QHBoxLayout* row = notice_bar_row(this);
    row->addWidget(label_, 1);
    row->addStretch();
    row->addWidget(reload_button_);
    row->addWidget(keep_button_);
    row->addWidget(help);

    connect(reload_button_, &QPushButton::clicked, this, [this] {
        QPointer<ExternalChangeBanner> self(this);
        emit reloadRequested();
        if (self) decided();
    });
    connect(keep_button_, &QPushButton::clicked, this, [this] {
        QPointer<ExternalChangeBanner> self(this);
        emit keepRequested();
        if (self) decided();
    });
    connect(help, &QPushButton::clicked, this, &ExternalChangeBanner::learnMoreRequested);

    new ThemeWhenShown(this, [this] { apply_theme(); });
    apply_theme();
    hide();
}

ExternalChangeBanner::~ExternalChangeBanner() = default;

void ExternalChangeBanner::apply_theme() {
    setStyleSheet(notice_bar_stylesheet(ThemeManager::instance().tokens(),
                                        QStringLiteral("zun_app--ExternalChangeBanner"), QStringLiteral("ecbHelp")));
}

void ExternalChangeBanner::show_with(const QString& text, bool offer_reload, bool offer_keep) {
    label_->setText(text);
    reload_button_->setVisible(offer_reload);
    keep_button_->setVisible(offer_keep);
    change_pending_ = true;
    show();
}

void ExternalChangeBanner::showChange(const QString& file_name) {
    show_with(tr("%1 changed on disk").arg(file_name), true, true);
}

void ExternalChangeBanner::showFrozen(const QString& file_name) {
    show_with(tr("%1 changed on disk and is read-only until reloaded").arg(file_name), true, false);
}

void ExternalChangeBanner::showDeleted(const QString& file_name) {
    show_with(tr("%1 deleted on disk").arg(file_name), false, true);
}

void ExternalChangeBanner::hideBanner() { decided(); }

void ExternalChangeBanner::decided() {
    change_pending_ = false;
    hide();
}

}  // namespace zun_app
