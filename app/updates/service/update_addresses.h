// Which addresses the updater may fetch from.
#pragma once

#include <QUrl>

namespace zun_app::updates {

// An https address with a host; plain http only on this machine's loopback
// addresses 127.0.0.1 and ::1, where nothing passes a network.
bool is_secure_update_address(const QUrl& url);

}  // namespace zun_app::updates
