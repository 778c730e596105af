#include "app/settings_themes/settings/settings_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zun_app {

SettingsView::SettingsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    close_ = new QPushButton(tr("Close"), this);
    restart_ = new QPushButton(tr("Restart"), this);
    row->addStretch(1);
    row->addWidget(restart_);
    row->addWidget(close_);
    column->addLayout(row);
    column->addStretch(1);
    connect(close_, &QPushButton::clicked, this, &SettingsView::closeRequested);
    connect(restart_, &QPushButton::clicked, this, &SettingsView::restartRequested);
}

}  // namespace zun_app
