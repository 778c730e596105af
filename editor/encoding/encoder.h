// Streaming conversion of the engine's UTF-8 text into a document's encoding,
// and the check for the first character an encoding cannot hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/encoding/text_encoding.h"

namespace editor::encoding {

// The first thing a stream could not encode.
struct Unmappable {
    uint64_t offset = 0;      // byte offset into the UTF-8 input, over all chunks fed
    uint32_t code_point = 0;  // the character, or the byte's value when invalid_byte
    bool invalid_byte = false;  // the input at `offset` is not valid UTF-8

    bool operator==(const Unmappable&) const = default;
};

// One English sentence naming the failure, for save errors shown to the user.
std::string describe_unmappable(const Unmappable& failure, TextEncoding target);

// Created with its target and everything else empty, fed chunk after chunk,
// finished once; owned by one caller. After the first failure every feed and
// finish returns false and appends nothing; the caller discards the output.
// UTF-8 targets pass bytes through unchecked. An encoder whose target is not
// one of the seven encodings fails on its first feed or finish, at the
// stream's position so far with code point 0.
struct Encoder {
    TextEncoding target = TextEncoding::Utf8;
    bool started = false;    // the byte-order mark is out (or none is needed)
    uint64_t consumed = 0;   // input bytes fed so far
    std::string pending{};   // an incomplete sequence from the end of the last chunk
    std::optional<Unmappable> failure{};

    // Appends the encoded chunk to `out`; false at the first failure and after.
    bool feed(std::string_view chunk, std::string& out);
    // Emits the mark of a stream that never started; false when the stream
    // failed or ends inside a UTF-8 sequence.
    bool finish(std::string& out);
};

// The first position of `text` that `encoding` cannot hold; always nothing
// for the UTF-8 encodings.
std::optional<Unmappable> find_unmappable(std::string_view text, TextEncoding encoding);

}  // namespace editor::encoding
