#include "app/updates/dialog/update_dialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/updates/install/platform_switches.h"
#include "app/updates/service/update_service.h"

namespace zun_app::updates {

UpdateDialog::UpdateDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Update"));
    setModal(true);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("udText"));
    text_->setWordWrap(true);
    // Versions and error texts come from the feed and the network.
    text_->setTextFormat(Qt::PlainText);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("udProgress"));
    progress_->setRange(0, 100);
    progress_->hide();
    primary_ = new QPushButton(this);
    primary_->setObjectName(QStringLiteral("udPrimary"));
    secondary_ = new QPushButton(this);
    secondary_->setObjectName(QStringLiteral("udSecondary"));
    // Enter takes the step forward whenever one is offered.
    primary_->setDefault(true);
    secondary_->setAutoDefault(false);

    auto* column = new QVBoxLayout(this);
    column->addWidget(text_);
    column->addWidget(progress_);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(secondary_);
    buttons->addWidget(primary_);
    column->addLayout(buttons);
    setMinimumWidth(420);

    UpdateService& service = UpdateService::instance();
    connect(&service, &UpdateService::stateChanged, this, &UpdateDialog::sync);
    connect(&service, &UpdateService::progressChanged, progress_, &QProgressBar::setValue);
    const State state = service.state();
    if (state == State::Idle || state == State::UpToDate || state == State::Failed) service.check(Trigger::Manual);
    sync();
}

void UpdateDialog::sync() {
    UpdateService& service = UpdateService::instance();
    const State state = service.state();
    primary_->show();
    primary_->setEnabled(true);
    secondary_->show();
    progress_->setVisible(state == State::Downloading);
    primary_->disconnect();
    secondary_->disconnect();

    const auto secondary = [this](const QString& label, void (QDialog::*slot)()) {
        secondary_->setText(label);
        connect(secondary_, &QPushButton::clicked, this, slot);
    };
    const QString version = service.latest_version();
    switch (state) {
    case State::Idle:
    case State::Checking:
        text_->setText(tr("Checking for updates…"));
        primary_->hide();
        secondary(tr("Cancel"), &QDialog::reject);
        break;
    case State::UpToDate:
        text_->setText(service.os_requirement().isEmpty()
                           ? tr("The latest version is already installed — %1.")
                                 .arg(QCoreApplication::applicationVersion())
                           : tr("Version %1 requires %2 or later.").arg(version, service.os_requirement()));
        primary_->hide();
        secondary(tr("Close"), &QDialog::accept);
        break;
    case State::Available:
        text_->setText(tr("Version %1 is available · %2")
                           .arg(version, QLocale().formattedDataSize(service.asset().size, 2,
                                                                     QLocale::DataSizeIecFormat)));
        if (service.can_install()) {
            primary_->setText(tr("Download"));
            connect(primary_, &QPushButton::clicked, &service, &UpdateService::download);
        } else {
            primary_->setText(tr("Open Download Page"));
            connect(primary_, &QPushButton::clicked, this, [this] {
                QDesktopServices::openUrl(download_page_url());
                accept();
            });
        }
        secondary(tr("Later"), &QDialog::reject);
        break;
    case State::Downloading:
        text_->setText(tr("Downloading version %1…").arg(version));
        progress_->setValue(service.progress());
        primary_->hide();
        secondary(tr("Cancel"), &QDialog::reject);
        break;
    case State::ReadyToInstall:
        if (installer_restarts_app()) {
            text_->setText(tr("Version %1 is ready to install. The application will close and start again "
                              "automatically, already updated.")
                               .arg(version));
            primary_->setText(tr("Install and Restart"));
        } else {
            text_->setText(tr("Version %1 is ready to install. The application will close. Start it again yourself "
                              "to begin using the new version.")
                               .arg(version));
            primary_->setText(tr("Install and Close"));
        }
        connect(primary_, &QPushButton::clicked, this, &UpdateDialog::install_step);
        secondary(tr("Later"), &QDialog::reject);
        break;
    case State::Installing:
        text_->setText(installer_restarts_app()
                           ? tr("Installation is already underway. The application will close shortly and start "
                                "again automatically, already updated.")
                           : tr("Installation is already underway. The application will close shortly."));
        primary_->hide();
        secondary(tr("Close"), &QDialog::accept);
        break;
    case State::Failed:
        text_->setText(service.error_text());
        primary_->setText(tr("Retry"));
        connect(primary_, &QPushButton::clicked, &service, [&service] { service.check(Trigger::Manual); });
        secondary(tr("Close"), &QDialog::reject);
        break;
    }
}

void UpdateDialog::install_step() {
    primary_->setEnabled(false);
    emit installRequested();
    sync();
}

void UpdateDialog::reject() {
    UpdateService& service = UpdateService::instance();
    if (service.state() == State::Checking || service.state() == State::Downloading) service.cancel();
    QDialog::reject();
}

}  // namespace zun_app::updates
