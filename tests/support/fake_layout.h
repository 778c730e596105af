// Test doubles for the layout interfaces: a measurer with fixed advances and
// a segmenter that makes every code point a cluster and allows a line break
// after every space or tab.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "editor/layout/grapheme_segmenter.h"
#include "editor/layout/permissive_utf8.h"
#include "editor/layout/width_measurer.h"

namespace test_support {

class FixedAdvanceMeasurer : public editor::layout::IWidthMeasurer {
public:
    explicit FixedAdvanceMeasurer(float advance = 10, float space = 8, uint64_t generation = 1)
        : advance_(advance), space_(space), generation_(generation) {}
    // A cluster with its own advance (for wide or zero-width cases).
    void set_advance(std::string cluster, float advance) { special_[std::move(cluster)] = advance; }

    float space_advance() const override { return space_; }
    float advance(std::string_view cluster) const override {
        if (!special_.empty()) {
            auto it = special_.find(std::string(cluster));
            if (it != special_.end()) return it->second;
        }
        if (cluster == " ") return space_;
        return advance_;
    }
    uint64_t generation() const override { return generation_; }

private:
    float advance_;
    float space_;
    uint64_t generation_;
    std::map<std::string, float> special_;
};

// Lead bytes followed by enough continuation bytes form one code point;
// any other byte is one cluster by itself. Never marks the last cluster.
class CodePointSegmenter : public editor::layout::IGraphemeSegmenter {
public:
    void segment(std::string_view text, std::vector<editor::layout::GraphemeInfo>& out) const override {
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t len = sequence_length(text, pos);
            const char c = text[pos];
            out.push_back({pos, len, (c == ' ' || c == '\t') && pos + len < text.size()});
            pos += len;
        }
    }

    static size_t sequence_length(std::string_view text, size_t pos) {
        return editor::layout::decode_permissive_at(text, pos).length;
    }
};

}  // namespace test_support
