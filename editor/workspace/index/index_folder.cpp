#include "editor/workspace/index/index_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace editor::cidx {

bool create_index_folder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error != nullptr) *error = std::string("cannot create the index folder: ") + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error != nullptr) *error = "the index folder's path is not a folder";
        return false;
    }
    return true;
}

AtomicFileWriter::Options index_file_options() {
    AtomicFileWriter::Options options;
    options.durable = true;
    options.new_file_mode = 0600;
    options.replace_link = true;
    return options;
}

}  // namespace editor::cidx
