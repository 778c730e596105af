// Feeds arbitrary bytes to the "ZUNFTAB" loader, with the key and stamp taken
// from the bytes themselves so that the input can pass the binding checks.
// Whatever the loader accepts must be valid and must save back to the very
// same bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/io/little_endian.h"
#include "editor/workspace/table/file_table_file.h"

namespace {

struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/zun-ftab-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        dir = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path input = scratch.dir / "in.zunftab";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string key;
    uint64_t stamp = 0;
    if (bytes.size() >= 48) {
        const uint64_t key_length = editor::load_le<uint32_t>(bytes.data() + 12);
        stamp = editor::load_le<uint64_t>(bytes.data() + 16);
        if (key_length <= bytes.size() - 48) key = bytes.substr(48, key_length);
    }
    const std::optional<editor::FileTable> table = editor::load_file_table(input, key, stamp, "/fuzz");
    if (!table) return 0;
    if (table->verdicts_learned() != 0) std::abort();
    if (table->dir_first_file.back() != table->file_count()) std::abort();
    for (size_t i = 0; i < table->file_count(); ++i) {
        if (static_cast<uint8_t>(table->verdict(i)) > 2) std::abort();
        (void)table->file_path(i);
    }
    const std::filesystem::path again = scratch.dir / "out.zunftab";
    if (!editor::save_file_table(*table, key, stamp, again)) std::abort();
    std::ifstream in(again, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (saved != bytes) std::abort();
    return 0;
}
