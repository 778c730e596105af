// Detectors, decoders and the encoder on arbitrary bytes: nothing may crash,
// every decode that succeeds gives valid UTF-8 that encodes back to the
// input, and chunk boundaries never change what the encoder writes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/encoding/encoder.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/encoding/utf8_sequence.h"
#include "tests/support/reference_encoding_detect.h"

namespace {

using namespace editor::encoding;

void check(bool condition) {
    if (!condition) std::abort();
}

// The offset of the first byte that is not valid UTF-8, or the size.
size_t first_invalid(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const Utf8Step step = detail::utf8_step(text, i);
        if (step.status != StepStatus::Ok) return i;
        i += step.length;
    }
    return text.size();
}

std::string encode_in_two(std::string_view text, TextEncoding target, size_t cut, bool& ok) {
    Encoder encoder{target};
    std::string out;
    cut = cut % (text.size() + 1);
    ok = encoder.feed(text.substr(0, cut), out);
    ok = ok && encoder.feed(text.substr(cut), out);
    ok = ok && encoder.finish(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = size == 0 ? 0 : data[0] * 7u + data[size - 1];

    const TextEncoding whole = detect(bytes);
    const TextEncoding prefix = detect_prefix(bytes);
    check(is_known(whole) && is_known(prefix));
    check(whole == zun_test::reference_detect(bytes, false));
    check(prefix == zun_test::reference_detect(bytes, true));
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") check(whole == TextEncoding::Utf8Bom && prefix == whole);

    // Whatever the whole-file detector picks must decode.
    const auto detected = decode_text(bytes);
    check(detected.has_value() && detected->encoding == whole);

    for (TextEncoding encoding : kAllEncodings) {
        std::string text;
        const bool decoded = decode_into(bytes, encoding, text);
        if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) {
            check(decoded == detail::utf16_decodes(bytes, encoding));
        }
        if (is_single_byte(encoding) || encoding == TextEncoding::Utf8) check(decoded);
        if (!decoded) continue;
        if (encoding == TextEncoding::Utf8) {
            check(text == bytes);
            continue;
        }
        if (encoding == TextEncoding::Utf8Bom) {
            check(text == bytes.substr(3));
            continue;
        }
        check(first_invalid(text) == text.size());
        bool ok = false;
        const std::string back = encode_in_two(text, encoding, cut, ok);
        check(ok && back == bytes);
    }
    std::string ignored = "x";
    check(!decode_into(bytes, static_cast<TextEncoding>(7), ignored) && ignored == "x");

    // The raw bytes as UTF-8 input to the encoder: UTF-16 holds every valid
    // text, and the first failure is where the bytes stop being UTF-8.
    const size_t invalid_at = first_invalid(bytes);
    for (TextEncoding target : {TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Windows1251}) {
        Encoder encoder{target};
        std::string out;
        const bool ok = encoder.feed(bytes.substr(0, cut % (size + 1)), out) &&
                        encoder.feed(bytes.substr(cut % (size + 1)), out) && encoder.finish(out);
        const auto unmappable = find_unmappable(bytes, target);
        check(ok == !unmappable.has_value());
        check(ok || encoder.failure == unmappable);
        if (target != TextEncoding::Windows1251) {
            check(ok == (invalid_at == size));
            if (ok) check(decode(out, target) == bytes);
            if (!ok) check(unmappable->invalid_byte && unmappable->offset == invalid_at);
        } else if (!ok && unmappable->invalid_byte) {
            check(unmappable->offset == invalid_at);
        }
    }
    return 0;
}
