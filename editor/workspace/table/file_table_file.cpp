#include "editor/workspace/table/file_table_file.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "editor/io/atomic_file_writer.h"
#include "editor/io/little_endian.h"
#include "editor/io/regular_file.h"

namespace editor {
namespace {

// Arrays go to disk as their raw elements, which are little-endian here.
static_assert(std::endian::native == std::endian::little);

constexpr uint64_t kMax32 = 0xFFFFFFFFull;
constexpr size_t kVerdictChunk = 65536;

template <class T>
bool write_array(AtomicFileWriter& writer, const std::vector<T>& values) {
    return writer.write(std::string_view(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)));
}

bool read_exact(int fd, uint64_t offset, void* out, uint64_t size) {
    auto* p = static_cast<char*>(out);
    uint64_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<uint64_t>(n);
    }
    return true;
}

// Reads `count` elements at `offset` and moves the offset past them.
template <class T>
bool read_array(int fd, uint64_t& offset, std::vector<T>& out, uint64_t count) {
    out.resize(count);
    const uint64_t bytes = count * sizeof(T);
    if (!read_exact(fd, offset, out.data(), bytes)) return false;
    offset += bytes;
    return true;
}

}  // namespace

bool save_file_table(const FileTable& table, std::string_view key, uint64_t stamp, const std::filesystem::path& path) {
    if (key.size() > kMax32) return false;
    AtomicFileWriter writer;
    AtomicFileWriter::Options options;
    options.durable = false;
    options.replace_link = true;
    if (!writer.open(path, options)) return false;

    const FileTableData& d = table.data;
    std::string header(detail::kFileTableMagic, sizeof(detail::kFileTableMagic));
    append_le<uint32_t>(header, detail::kFileTableVersion);
    append_le<uint32_t>(header, static_cast<uint32_t>(key.size()));
    append_le<uint64_t>(header, stamp);
    append_le<uint64_t>(header, d.dir_parent.size());
    append_le<uint64_t>(header, d.file_dir.size());
    append_le<uint64_t>(header, d.names.size());
    bool ok = writer.write(header) && writer.write(key) && write_array(writer, d.dir_parent) &&
              write_array(writer, d.dir_name_offset) && write_array(writer, d.dir_name_length) &&
              write_array(writer, d.file_dir) && write_array(writer, d.file_name_offset) &&
              write_array(writer, d.file_name_length) && write_array(writer, d.file_size) &&
              write_array(writer, d.file_mtime);
    const size_t files = d.file_dir.size();
    std::vector<char> chunk;
    for (size_t start = 0; ok && start < files; start += kVerdictChunk) {
        const size_t n = std::min(kVerdictChunk, files - start);
        chunk.resize(n);
        for (size_t k = 0; k < n; ++k) chunk[k] = static_cast<char>(table.verdict(start + k));
        ok = writer.write(std::string_view(chunk.data(), n));
    }
    ok = ok && writer.write(d.names) && writer.commit();
    if (!ok) writer.abort();
    return ok;
}

std::optional<FileTable> load_file_table(const std::filesystem::path& path, std::string_view key, uint64_t stamp,
                                         std::filesystem::path root) {
    RegularFile file;
    std::string error;
    if (!file.open(path, &error)) return std::nullopt;
    const uint64_t size = file.size();
    if (size < detail::kFileTableHeaderSize) return std::nullopt;
    char header[detail::kFileTableHeaderSize];
    if (!read_exact(file.fd(), 0, header, sizeof(header))) return std::nullopt;
    if (std::memcmp(header, detail::kFileTableMagic, sizeof(detail::kFileTableMagic)) != 0) return std::nullopt;
    if (load_le<uint32_t>(header + 8) != detail::kFileTableVersion) return std::nullopt;
    const uint32_t key_length = load_le<uint32_t>(header + 12);
    if (key_length != key.size() || load_le<uint64_t>(header + 16) != stamp) return std::nullopt;
    const uint64_t dirs = load_le<uint64_t>(header + 24);
    const uint64_t files = load_le<uint64_t>(header + 32);
    const uint64_t names = load_le<uint64_t>(header + 40);
    if (files > kMax32 || names > kMax32 || dirs < 1 || dirs > kMax32) return std::nullopt;
    if (detail::file_table_file_size(key_length, dirs, files, names) != size) return std::nullopt;

    uint64_t offset = detail::kFileTableHeaderSize;
    std::string stored_key(key_length, '\0');
    if (!read_exact(file.fd(), offset, stored_key.data(), key_length) || stored_key != key) return std::nullopt;
    offset += key_length;

    FileTableData d;
    const int fd = file.fd();
    if (!read_array(fd, offset, d.dir_parent, dirs) || !read_array(fd, offset, d.dir_name_offset, dirs) ||
        !read_array(fd, offset, d.dir_name_length, dirs) || !read_array(fd, offset, d.file_dir, files) ||
        !read_array(fd, offset, d.file_name_offset, files) || !read_array(fd, offset, d.file_name_length, files) ||
        !read_array(fd, offset, d.file_size, files) || !read_array(fd, offset, d.file_mtime, files) ||
        !read_array(fd, offset, d.file_verdict, files)) {
        return std::nullopt;
    }
    d.names.resize(names);
    if (!read_exact(fd, offset, d.names.data(), names)) return std::nullopt;
    if (!is_valid(d)) return std::nullopt;
    return FileTable(std::move(root), std::move(d));
}

}  // namespace editor
