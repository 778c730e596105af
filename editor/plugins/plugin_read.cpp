#include "editor/plugins/plugin_read.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "editor/encoding/encoding_decode.h"
#include "editor/io/regular_file.h"

namespace editor {
namespace {

PluginReadResult failure(PluginReadError error, std::string reason) {
    PluginReadResult result;
    result.error = error;
    result.reason = std::move(reason);
    return result;
}

std::string too_large_reason(uint64_t size) {
    return std::to_string(size) + " bytes is above the " + std::to_string(kPluginReadLimit >> 20) +
           " MiB that format plug-ins read";
}

// Reads the whole file, refusing it once it proves larger than the limit (it
// may grow after it was opened). Gives the failure, or nothing on success.
std::optional<PluginReadResult> read_bounded(const std::filesystem::path& file, std::string& bytes) {
    RegularFile handle;
    std::string error;
    if (!handle.open(file, &error)) return failure(PluginReadError::CannotRead, error);
    if (handle.size() > kPluginReadLimit) return failure(PluginReadError::TooLarge, too_large_reason(handle.size()));

    bytes.resize(static_cast<size_t>(handle.size()) + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > kPluginReadLimit) return failure(PluginReadError::TooLarge, too_large_reason(done));
            bytes.resize(std::min<size_t>(bytes.size() * 2, kPluginReadLimit + 1));
        }
        ssize_t n = ::pread(handle.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(PluginReadError::CannotRead, std::string("cannot read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return std::nullopt;
}

}  // namespace

PluginReadResult read_via_plugin(const LoadedPlugin& plugin, const std::filesystem::path& file,
                                 std::optional<encoding::TextEncoding> forced) {
    if (plugin.info == nullptr || plugin.info->read == nullptr) {
        return failure(PluginReadError::PluginFailed, "the plug-in has no read entry");
    }

    std::string bytes;
    if (std::optional<PluginReadResult> refused = read_bounded(file, bytes)) return std::move(*refused);

    std::optional<encoding::DecodedText> decoded = encoding::decode_text(bytes, forced);
    if (!decoded) {
        std::string name(forced ? encoding::to_id(*forced) : std::string_view("the detected encoding"));
        return failure(PluginReadError::CannotDecode, "the bytes are not valid " + name);
    }
    bytes.clear();
    bytes.shrink_to_fit();

    EditorBuffer out{};
    const int code = plugin.info->read(reinterpret_cast<const unsigned char*>(decoded->text.data()),
                                       decoded->text.size(), &out);
    PluginReadResult result;
    if (code == EDITOR_OK && out.data != nullptr) {
        result.text = PluginText{std::string(reinterpret_cast<const char*>(out.data), out.size), decoded->encoding};
    } else {
        result.error = PluginReadError::PluginFailed;
        result.reason = code == EDITOR_OK ? "the plug-in returned no data"
                                          : "the plug-in failed with code " + std::to_string(code);
    }
    if (out.free != nullptr) out.free(&out);
    return result;
}

}  // namespace editor
