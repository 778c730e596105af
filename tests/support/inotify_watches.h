// How many inotify watches this process holds, over all its descriptors, as
// the kernel lists them in /proc/self/fdinfo.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

inline size_t inotify_watches_held() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) count += line.rfind("inotify wd:", 0) == 0 ? 1 : 0;
    }
    return count;
}
