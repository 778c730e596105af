// zun-swap STAGED TARGET: exchanges the two folders in one step, so that
// at every moment TARGET names either the old or the new tree.
// Exit status: 0 exchanged; 2 the file system cannot exchange (the caller
// falls back to two renames); 1 any other failure, nothing changed.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zun-swap STAGED TARGET\n", stderr);
        return 1;
    }
    if (::syscall(SYS_renameat2, AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0) return 0;
    const int error = errno;
    std::fprintf(stderr, "zun-swap: cannot exchange %s and %s: %s\n", argv[1], argv[2], std::strerror(error));
    return (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) ? 2 : 1;
}
