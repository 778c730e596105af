#include "app/format_views/rich/codec/gui_plugin_call.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace zun_app {

GuiPluginCall::GuiPluginCall(const editor::LoadedPlugin& plugin) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        busy_cursor_ = true;
    }
    guard_.emplace(plugin, PluginCaller::Gui);
}

GuiPluginCall::~GuiPluginCall() {
    guard_.reset();
    if (busy_cursor_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace zun_app
