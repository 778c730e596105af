// Who is at the other end of a connected local socket, as the kernel saw it
// when the peer connected or started listening (SO_PEERCRED).
#pragma once

#include <QtGlobal>

#include <sys/types.h>

#include <optional>

namespace zun_app {

// The peer's effective uid; nothing when the descriptor is not a connected
// local socket.
std::optional<uid_t> peer_uid(qintptr socket_descriptor);

// True when the peer runs as this process's effective user.
bool peer_is_this_user(qintptr socket_descriptor);

}  // namespace zun_app
