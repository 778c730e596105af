// Feeds arbitrary bytes to the manifest reader, both as bytes and as the
// "manifest" file of a folder. Whatever is accepted must write back to the
// very same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/workspace/index/index_manifest.h"

namespace {

std::filesystem::path folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zun-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Cleanup dir{folder()};
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = editor::cidx::decode_manifest(bytes);
    if (decoded) {
        const auto again = editor::cidx::encode_manifest(*decoded);
        if (!again || *again != bytes) std::abort();
    }
    {
        std::ofstream out(dir.path / "manifest", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (editor::cidx::load_manifest(dir.path) != decoded) std::abort();
    return 0;
}
