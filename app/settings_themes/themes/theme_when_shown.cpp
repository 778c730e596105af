#include "app/settings_themes/themes/theme_when_shown.h"

#include <QEvent>

#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

ThemeWhenShown::ThemeWhenShown(QWidget* widget, std::function<void()> apply)
    : QObject(widget), widget_(widget), apply_(std::move(apply)) {
    widget_->installEventFilter(this);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ThemeWhenShown::on_theme_changed);
}

ThemeWhenShown::~ThemeWhenShown() = default;

void ThemeWhenShown::on_theme_changed() {
    if (!widget_->isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    if (apply_) apply_();
}

bool ThemeWhenShown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Show && stale_) {
        stale_ = false;
        if (apply_) apply_();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zun_app
