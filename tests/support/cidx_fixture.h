// Content-index test inputs: sorted (trigram, file) pairs made from
// documents with the real collector, written as a segment and read back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/workspace/index/radix_sort_pairs.h"
#include "editor/workspace/index/segment_file.h"
#include "editor/workspace/index/segment_writer.h"
#include "editor/workspace/index/trigram_collector.h"

namespace cidx_fixture {

struct Document {
    std::string path;
    std::string body;  // indexed text
    std::string stored;  // stored text (rich documents)
};

struct SegmentInput {
    std::vector<editor::cidx::SegmentFile> files;
    std::vector<uint64_t> pairs;
};

inline SegmentInput input_of(const std::vector<Document>& documents) {
    SegmentInput input;
    editor::cidx::TrigramCollector collector;
    for (size_t i = 0; i < documents.size(); ++i) {
        const Document& d = documents[i];
        input.files.push_back({d.path, d.body.size(), static_cast<int64_t>(1'700'000'000'000'000'000 + i), d.stored});
        for (const uint32_t t : collector.collect(d.body)) input.pairs.push_back(editor::cidx::make_pair(t, static_cast<uint32_t>(i)));
    }
    std::sort(input.pairs.begin(), input.pairs.end());
    return input;
}

// Files 0 .. files-1 named "f<i>", and the pairs given.
inline SegmentInput input_of_pairs(uint32_t files, std::vector<uint64_t> pairs) {
    SegmentInput input;
    for (uint32_t i = 0; i < files; ++i) input.files.push_back({"f" + std::to_string(i), i, int64_t{i} * 1000, ""});
    std::sort(pairs.begin(), pairs.end());
    input.pairs = std::move(pairs);
    return input;
}

inline bool write(const std::filesystem::path& path, const SegmentInput& input) {
    return editor::cidx::write_segment(path, input.pairs, input.files, nullptr, nullptr);
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace cidx_fixture
