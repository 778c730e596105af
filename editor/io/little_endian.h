// Little-endian integers of the engine's binary formats, independent of the
// host's byte order.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace editor {

template <class T>
void append_le(std::string& out, T value) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

template <class T>
T load_le(const char* bytes) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    for (size_t i = sizeof(T); i-- > 0;) bits = static_cast<U>(bits << 8) | static_cast<uint8_t>(bytes[i]);
    return static_cast<T>(bits);
}

}  // namespace editor
