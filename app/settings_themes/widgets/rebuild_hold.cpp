#include "app/settings_themes/widgets/rebuild_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace zun_app {

RebuildHold::RebuildHold(QWidget* widget) : widget_(widget) {
    active_ = widget_ != nullptr && widget_->isVisible();
    if (active_ && widget_->updatesEnabled()) {
        widget_->setUpdatesEnabled(false);
        suspended_ = true;
    }
}

RebuildHold::~RebuildHold() {
    if (!active_) return;
    const QList<QWidget*> descendants = widget_->findChildren<QWidget*>();
    for (QWidget* child : descendants) QCoreApplication::sendPostedEvents(child, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (suspended_) widget_->setUpdatesEnabled(true);
}

}  // namespace zun_app
