// A chain of nested folders deeper than PATH_MAX ("d/d/d/..."), which no
// path-based call can reach: made and removed one name at a time through
// descriptors. Also: running a test body as an unprivileged user, so that
// permission checks hold when the suite runs as root.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Folders `depth` deep below `top` (which exists), each named `name`, with
// `leaf` written in the deepest one; the relative path of the leaf.
inline std::string make_deep_chain(const std::filesystem::path& top, int depth, const std::string& name = "d",
                                   const std::string& leaf = "leaf.txt", const std::string& text = "needle\n") {
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string rel;
    for (int i = 0; i < depth && fd >= 0; ++i) {
        if (::mkdirat(fd, name.c_str(), 0755) != 0) throw std::runtime_error("mkdirat failed");
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        rel += name + "/";
    }
    if (fd < 0) throw std::runtime_error("cannot open the chain");
    const int file = ::openat(fd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write the leaf");
    ::close(file);
    ::close(fd);
    return rel + leaf;
}

// The folder `depth` names below `top` in such a chain, open (the caller
// closes it); -1 when it is not there.
inline int open_deep_folder(const std::filesystem::path& top, int depth, const std::string& name = "d") {
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

// Removes everything below `top`/`name` when it is such a chain (any files in
// its folders included); std::filesystem::remove_all cannot.
inline void remove_deep_chain(const std::filesystem::path& top, const std::string& name = "d") {
    std::vector<int> fds{::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    while (fds.back() >= 0) fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fds.pop_back();
    for (size_t i = fds.size(); i-- > 0;) {
        if (i + 1 < fds.size()) ::unlinkat(fds[i], name.c_str(), AT_REMOVEDIR);
        // Whatever else a folder of the chain holds: files only.
        const int list = i == 0 ? -1 : ::dup(fds[i]);
        if (DIR* dir = list < 0 ? nullptr : ::fdopendir(list)) {
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(dir)) {
                const std::string n = e->d_name;
                if (n != "." && n != ".." && n != name) names.push_back(n);
            }
            ::closedir(dir);
            for (const std::string& n : names) ::unlinkat(fds[i], n.c_str(), 0);
        }
        ::close(fds[i]);
    }
}

// Runs `body` in a child process as the unprivileged user "nobody" when the
// test runs as root (directly otherwise) and returns what it returned; the
// folders it reads must let others in. -1 when the child could not run.
inline int run_unprivileged(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const gid_t none = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(none, none, none) != 0 || ::setresuid(none, none, none) != 0)
            ::_exit(250);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
