// How the layout measures text: the width of one grapheme cluster in pixels.
// The text view implements it over its font; tests use fixed advances.
#pragma once

#include <cstdint>
#include <string_view>

namespace editor::layout {

class IWidthMeasurer {
public:
    virtual ~IWidthMeasurer() = default;
    // The advance of one space, which is also the width of one cell.
    virtual float space_advance() const = 0;
    // The advance of one cluster (UTF-8).
    virtual float advance(std::string_view cluster) const = 0;
    // Changes whenever the font or metrics change, so results can be stamped.
    virtual uint64_t generation() const = 0;
};

}  // namespace editor::layout
