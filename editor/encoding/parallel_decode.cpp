#include "editor/encoding/parallel_decode.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "editor/buffer/large_buffer.h"
#include "editor/buffer/parallel_for.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/encoding/single_byte_codepages.h"
#include "editor/io/mapping_guard.h"

namespace editor::encoding {

bool decode_into_parallel(std::string_view bytes, TextEncoding encoding, std::string& out, const ParallelDecode& how) {
    const size_t chunk = std::max<size_t>(how.chunk_bytes, 1);
    if (detail::single_byte_table(encoding) == nullptr || (bytes.size() <= chunk && !how.mapped)) {
        return decode_into(bytes, encoding, out);
    }
    const size_t threads = how.threads != 0 ? how.threads : bulk_thread_count();
    const size_t chunks = bytes.size() / chunk + (bytes.size() % chunk != 0 ? 1 : 0);
    const auto piece = [&](size_t c) { return bytes.substr(c * chunk, chunk); };

    // Where each chunk's output starts: its decoded length, summed.
    // Both passes only read the input and write storage sized outside them,
    // as the mapping guard asks.
    std::atomic<bool> faulted{false};
    const auto read = [&](auto&& work) {
        if (!how.mapped) {
            work();
        } else if (!faulted.load(std::memory_order_relaxed) && !run_guarded(work)) {
            faulted = true;
        }
    };
    std::vector<size_t> starts(chunks + 1, 0);
    parallel_for(chunks, threads, [&](size_t c) {
        read([&] { starts[c + 1] = detail::single_byte_decoded_length(piece(c), encoding); });
    });
    for (size_t c = 0; c < chunks; ++c) starts[c + 1] += starts[c];

    out.clear();
    if (!faulted) {
        resize_large_parallel(out, starts[chunks], threads);
        char* const base = out.data();
        parallel_for(chunks, threads, [&](size_t c) {
            read([&] { detail::decode_single_byte_to(piece(c), encoding, base + starts[c]); });
        });
    }
    if (faulted) {
        std::string().swap(out);
        return false;
    }
    return true;
}

std::optional<DecodedText> decode_text_parallel(std::string_view bytes, std::optional<TextEncoding> forced,
                                                const ParallelDecode& how) {
    DecodedText result;
    result.encoding = forced ? *forced : detect(bytes);
    if (!decode_into_parallel(bytes, result.encoding, result.text, how)) return std::nullopt;
    return result;
}

}  // namespace editor::encoding
