#include "app/settings_themes/widgets/screen_compositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
// Last: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>
#endif

namespace zun_app {
namespace {

#if QT_CONFIG(xcb)
bool x11_composites(const QNativeInterface::QX11Application& x11) {
    xcb_connection_t* connection = x11.connection();
    if (connection == nullptr) return false;
    const int screen = x11.display() != nullptr ? DefaultScreen(x11.display()) : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_intern_atom_cookie_t atom_cookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atom_cookie, nullptr), &std::free);
    // A name nobody interned has no owner either.
    if (atom == nullptr || atom->atom == XCB_ATOM_NONE) return false;
    const xcb_get_selection_owner_cookie_t owner_cookie = xcb_get_selection_owner(connection, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, owner_cookie, nullptr), &std::free);
    return owner != nullptr && owner->owner != XCB_WINDOW_NONE;
}
#endif

}  // namespace

bool screen_composites() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return false;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return true;
#if QT_CONFIG(xcb)
    if (platform == QLatin1String("xcb")) {
        if (const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) return x11_composites(*x11);
    }
#endif
    return false;
}

}  // namespace zun_app
