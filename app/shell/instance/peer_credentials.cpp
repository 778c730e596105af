#include "app/shell/instance/peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace zun_app {

std::optional<uid_t> peer_uid(qintptr socket_descriptor) {
    if (socket_descriptor < 0) return std::nullopt;
    struct ucred cred {};
    socklen_t size = sizeof cred;
    if (::getsockopt(static_cast<int>(socket_descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

bool peer_is_this_user(qintptr socket_descriptor) {
    const std::optional<uid_t> uid = peer_uid(socket_descriptor);
    return uid && *uid == ::geteuid();
}

}  // namespace zun_app
