#include "editor/workspace/index/small_file.h"

#include "editor/io/atomic_file_writer.h"
#include "editor/io/regular_file.h"
#include "editor/workspace/index/index_folder.h"

namespace editor::cidx {

std::optional<std::string> read_small_file(const std::filesystem::path& path, uint64_t cap) {
    RegularFile file;
    if (!file.open(path, nullptr) || file.size() > cap) return std::nullopt;
    std::string bytes;
    if (!file.read_all(bytes, nullptr) || bytes.size() < file.size() || bytes.size() > cap) return std::nullopt;
    return bytes;
}

bool write_index_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
    AtomicFileWriter writer;
    if (!writer.open(folder / name, index_file_options())) return false;
    if (!writer.write(bytes)) {
        writer.abort();
        return false;
    }
    return writer.commit();
}

}  // namespace editor::cidx
