#include "app/sessions/banner/quarantine_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

QuarantineBanner::QuarantineBanner(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);

    label_ = new QLabel(this);
    // File names come from outside: never read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(label_, 1);
    row->addStretch(0);

    restore_ = new QPushButton(tr("Restore Anyway"), this);
    restore_->setObjectName(QStringLiteral("qbRestoreAnyway"));
    restore_->hide();
    row->addWidget(restore_);
    connect(restore_, &QPushButton::clicked, this, [this] {
        hide();
        emit restoreRequested();
    });

    auto* dismiss = new QPushButton(tr("Close"), this);
    dismiss->setObjectName(QStringLiteral("qbDismiss"));
    row->addWidget(dismiss);
    connect(dismiss, &QPushButton::clicked, this, &QuarantineBanner::hideBanner);

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &QuarantineBanner::apply_theme);
    apply_theme();
    hide();
}

void QuarantineBanner::showSkipped(const QString& file_name) {
    show_notice(tr("%1 not opened: the app crashed on it").arg(file_name), false);
}

void QuarantineBanner::showSkippedSeveral(const QString& file_names) {
    show_notice(tr("%1 not opened: the app crashed on one of them").arg(file_names), false);
}

void QuarantineBanner::showSkippedBinary(const QString& file_name) {
    show_notice(tr("%1 not opened: looks binary, and no plugin accepts it").arg(file_name), false);
}

void QuarantineBanner::showSkippedRecovery(const QString& name) {
    show_notice(tr("Unsaved changes to %1 not restored: the app crashed on them").arg(name), true);
}

void QuarantineBanner::show_text(const QString& text) { show_notice(text, false); }

void QuarantineBanner::show_notice(const QString& text, bool offer_restore) {
    restore_->hide();
    label_->setText(text);
    show();
    if (offer_restore) restore_->show();
}

void QuarantineBanner::hideBanner() { hide(); }

QString QuarantineBanner::text() const { return label_->text(); }

QString QuarantineBanner::style_sheet(const ThemeTokens& tokens) {
    QColor wash = tokens.warn;
    wash.setAlphaF(0.13);
    return QStringLiteral(
               "zun_app--QuarantineBanner { background:%1; border-bottom:1px solid %2; }"
               "QLabel { color:%3; font-size:12px; background:transparent; }"
               "QPushButton { color:%3; background:%4; border:1px solid %2; border-radius:4px; padding:2px 10px; "
               "font-size:12px; }"
               "QPushButton:hover { background:%5; }")
        .arg(wash.name(QColor::HexArgb), tokens.border.name(QColor::HexRgb), tokens.text.name(QColor::HexRgb),
             tokens.elevated.name(QColor::HexRgb), tokens.panel.name(QColor::HexRgb));
}

void QuarantineBanner::apply_theme() { setStyleSheet(style_sheet(ThemeManager::instance().tokens())); }

}  // namespace zun_app
