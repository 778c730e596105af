// Makes a Unix socket node at a path, for tests of code that must refuse
// anything but a regular file. The descriptor is closed at once; the node in
// the folder stays until it is removed.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

inline bool make_socket_node(const std::filesystem::path& p) {
    const std::string name = p.string();
    sockaddr_un address{};
    if (name.size() >= sizeof address.sun_path) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
