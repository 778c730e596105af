// Feeds damaged and foreign segments to the segment reader and every
// accessor. The first input byte picks the form of the rest:
//   odd:  the rest is a segment file as it stands;
//   even: the rest is a list of 5-byte records (offset u32, xor mask u8)
//         applied to one of three valid segments written at start-up (a
//         version 3 segment with stored texts and lists of several blocks,
//         the same as version 2, and an empty one), so that mutations reach
//         the lists, paths and texts behind the 256 KiB bucket table.
// The bytes sit in an allocation of exactly their size, so AddressSanitizer
// reports any read past them. Accessor results must be self-consistent.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/io/little_endian.h"
#include "editor/workspace/index/radix_sort_pairs.h"
#include "editor/workspace/index/segment_view.h"
#include "editor/workspace/index/segment_writer.h"
#include "editor/workspace/index/trigram_collector.h"

namespace {

using editor::cidx::SegmentFile;
using editor::cidx::SegmentView;

std::string write_and_read(const std::vector<uint64_t>& pairs, const std::vector<SegmentFile>& files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zun-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::filesystem::path path = std::filesystem::path(pattern) / "1.seg";
    if (!editor::cidx::write_segment(path, pairs, files, nullptr, nullptr)) std::abort();
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::remove_all(pattern);
    return s.str();
}

std::vector<std::string> make_segments() {
    std::vector<SegmentFile> files;
    std::vector<uint64_t> pairs;
    editor::cidx::TrigramCollector collector;
    const char* words[] = {"alpha", "Beta", "\xD0\x96\xD0\xB8\xD0\xB2\xD0\xBE\xD0\xB9", "\xE6\x97\xA5\xE6\x9C\xAC",
                           "\xCE\xA3\xCE\xBF\xCF\x86", "\xF0\x9F\x98\x80", "common text", "\xD7\xA9\xD7\x9C"};
    for (uint32_t i = 0; i < 300; ++i) {
        std::string body = "common text " + std::to_string(i * 7919);
        for (uint32_t k = 0; k < 4; ++k) body += words[(i + k * 3) % 8];
        files.push_back({"dir" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".txt", body.size(),
                         int64_t{i} * 1'000'000'007, i % 3 == 0 ? body : ""});
        for (const uint32_t t : collector.collect(body)) pairs.push_back(editor::cidx::make_pair(t, i));
    }
    std::vector<uint64_t> scratch;
    editor::cidx::radix_sort_pairs(pairs, scratch, nullptr);
    const std::string v3 = write_and_read(pairs, files);
    // Version 2: eleven sections, ending after the paths.
    const uint64_t paths_end = editor::load_le<uint64_t>(v3.data() + 40 + 16 * 10) +
                               editor::load_le<uint64_t>(v3.data() + 40 + 16 * 10 + 8);
    std::string v2 = v3.substr(0, paths_end);
    v2[8] = 2;
    std::memset(v2.data() + 216, 0, 40);
    return {v3, v2, write_and_read({}, {})};
}

volatile uint64_t g_sink = 0;

void check(bool condition) {
    if (!condition) std::abort();
}


void exercise_index(const SegmentView& view, uint32_t i) {
    const uint32_t t = view.trigram(i);
    check(t != SegmentView::kNoTrigram);
    check(view.third_byte(i) == (t & 0xFF));
    const auto found = view.lookup(t);
    if (found.status == SegmentView::LookupStatus::Found) check(found.index == i);
    const auto entry = view.entry(i);
    const auto files = view.files_of(i);
    if (files) {
        check(entry.has_value());
        check(files->size() == entry->doc_freq && view.doc_freq(i) == entry->doc_freq);
        for (size_t k = 0; k < files->size(); ++k) {
            check((*files)[k] < view.file_count());
            if (k > 0) check((*files)[k] > (*files)[k - 1]);
        }
    }
    if (!entry) check(view.doc_freq(i) == 0 && view.list_bytes(i) == 0);
}

void exercise(const std::string_view bytes, const uint8_t* probes, size_t probe_count) {
    const auto opened = SegmentView::open(bytes);
    if (!opened) return;
    const SegmentView& view = *opened;
    const uint32_t trigrams = view.trigram_count();
    check(view.cell_start(0) == 0 && view.cell_start(65'536) == trigrams);
    check(view.trigram(trigrams) == SegmentView::kNoTrigram);
    for (uint32_t i = 0; i < trigrams && i < 3000; ++i) exercise_index(view, i);
    for (uint32_t i = trigrams > 3000 ? trigrams - 3000 : 3000; i < trigrams; ++i) exercise_index(view, i);
    for (size_t k = 0; k + 3 <= probe_count; k += 3) {
        const uint32_t t = uint32_t{probes[k]} << 16 | uint32_t{probes[k + 1]} << 8 | probes[k + 2];
        const auto found = view.lookup(t);
        if (found.status == SegmentView::LookupStatus::Found) check(view.trigram(found.index) == t);
    }
    check(view.lookup(16'777'216).status == SegmentView::LookupStatus::Absent);
    uint64_t sum = 0;
    for (uint32_t f = 0; f < view.file_count() && f < 4000; ++f) {
        if (const auto file = view.file(f)) check(editor::cidx::is_storable_path(file->path) && file->text.empty());
        if (const auto text = view.text(f)) {
            check(view.has_texts());
            for (const char c : *text) sum += static_cast<unsigned char>(c);
        }
    }
    check(view.file(view.file_count()) == std::nullopt);
    const auto sizes = view.sizes();
    check(sizes.disk_bytes == bytes.size());
    check(sizes.dictionary_bytes + sizes.lists_bytes + sizes.files_bytes <= bytes.size());
    g_sink = sum;  // keeps the text reads
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> segments = make_segments();
    if (size == 0) return 0;
    std::string bytes;
    if (data[0] & 1) {
        bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        bytes = segments[(data[0] >> 1) % segments.size()];
        const uint64_t n = bytes.size();
        const uint64_t tail = 262'408;
        for (size_t k = 1; k + 5 <= size; k += 5) {
            const uint32_t where = editor::load_le<uint32_t>(reinterpret_cast<const char*>(data) + k);
            uint64_t at;
            if (where & 0x80000000u) {
                at = n > tail ? tail + (where & 0x3FFFFFFF) % (n - tail) : where % n;
            } else if (where & 0x40000000u) {
                at = (where & 0x3FFFFFFF) % 256;
            } else {
                at = where % n;
            }
            bytes[at] = static_cast<char>(bytes[at] ^ (data[k + 4] ? data[k + 4] : 1));
        }
    }
    // Exactly sized, so that a read one byte past the end is reported.
    const std::unique_ptr<char[]> exact(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    exercise(std::string_view(exact.get(), bytes.size()), data, size);
    return 0;
}
