#include "app/settings_themes/widgets/plain_tool_tip.h"
#include "app/shell/window/window_updates.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/sessions/roads/close_road.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"
#include "app/shell/selftest/self_test.h"
#include "app/updates/dialog/update_dialog.h"

namespace zun_app {

WindowUpdates::WindowUpdates(QMainWindow& window, CloseRoad& close, QObject* parent)
    : QObject(parent), window_(window), close_(close) {
    pill_ = new QToolButton(&window_);
    pill_->setObjectName(QStringLiteral("updatePill"));
    pill_->setAutoRaise(true);
    pill_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pill_->setCursor(Qt::PointingHandCursor);
    pill_->hide();
    window_.statusBar()->addPermanentWidget(pill_);
    connect(pill_, &QAbstractButton::clicked, this, &WindowUpdates::on_action_check_updates);
    apply_update_pill_theme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &WindowUpdates::apply_update_pill_theme);
    connect(&updates::UpdateService::instance(), &updates::UpdateService::stateChanged, this,
            &WindowUpdates::on_update_state);
}

void WindowUpdates::start_service() {
    if (!updates::updates_supported() || self_test::active()) return;
    connect(&updates::UpdateService::instance(), &updates::UpdateService::stateChanged, this,
            &WindowUpdates::refresh_update_pill);
    refresh_update_pill();
    updates::register_for_restart();
    updates::UpdateService::instance().start_scheduler();
}

void WindowUpdates::apply_update_pill_theme() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QString accent = tokens.accent.name(QColor::HexRgb);
    pill_->setIconSize(QSize(8, 8));
    pill_->setIcon(vector_icon(QStringLiteral("<circle cx='12' cy='12' r='7' fill='%1'/>").arg(accent), tokens.accent, 8));
    pill_->setStyleSheet(
        QStringLiteral("QToolButton#updatePill { border:1px solid %1; border-radius:%2px; background:%3; color:%4; "
                       "padding:2px 8px; }")
            .arg(accent)
            .arg(tokens.radius)
            .arg(css_rgba(tokens.accentDim), accent));
}

void WindowUpdates::refresh_update_pill() {
    const updates::UpdateService& service = updates::UpdateService::instance();
    if (service.state() != updates::State::ReadyToInstall) {
        pill_->hide();
        return;
    }
    const QString text = tr("Update %1 ready").arg(service.latest_version());
    pill_->setToolTip(plain_tool_tip(text));
    pill_->setText(pill_->fontMetrics().elidedText(text, Qt::ElideRight, kUpdatePillTextWidth));
    pill_->show();
}

void WindowUpdates::on_update_requested() {
    updates::UpdateService& service = updates::UpdateService::instance();
    switch (service.state()) {
    case updates::State::Available:
        install_when_ready_ = true;
        service.download();
        break;
    case updates::State::ReadyToInstall:
        run_install_sequence();
        break;
    default:
        break;
    }
}

void WindowUpdates::on_update_state(updates::State state) {
    if (!install_when_ready_) return;
    if (state == updates::State::Idle || state == updates::State::Failed) {
        install_when_ready_ = false;
    } else if (state == updates::State::ReadyToInstall) {
        install_when_ready_ = false;
        QTimer::singleShot(0, this, [this] {
            window_.raise();
            window_.activateWindow();
            QApplication::alert(&window_, 0);
            run_install_sequence();
        });
    }
}

void WindowUpdates::run_install_sequence() { install_update(); }

bool WindowUpdates::install_update() {
    if (install_in_progress_) return false;
    install_in_progress_ = true;
    bool started = false;
    if (close_.save_or_discard_dirty_tabs_everywhere()) started = updates::UpdateService::instance().install_and_restart();
    install_in_progress_ = false;
    return started;
}

void WindowUpdates::on_action_check_updates() {
    updates::UpdateDialog dialog(&window_);
    connect(&dialog, &updates::UpdateDialog::installRequested, &dialog, [this, &dialog] {
        if (install_update()) dialog.accept();
    });
    dialog.exec();
}

}  // namespace zun_app
