// The CSV tokenizer on arbitrary bytes: spans ascend, never overlap, stay in
// the text, carry only the three classes (a delimiter span is one delimiter
// byte), and equal the byte-at-a-time reading. The first byte picks the base
// offset, so windows after the file start are covered too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "csv_codec.h"
#include "csv_reference_tokenizer.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "csv_tokenize: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t base = size > 0 && (data[0] & 1) != 0 ? 4096 : 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EditorTokenSpan* spans = nullptr;
    size_t count = 0;
    const char empty = 0;
    if (csv_codec::csv_tokenize(nullptr, size > 0 ? text.data() : &empty, size, base, nullptr, nullptr, &spans,
                                &count) != EDITOR_OK)
        fail("tokenize failed");
    if ((spans == nullptr) != (count == 0)) fail("a null array must mean no spans");
    const char delimiter = csv_codec::detect_delimiter(text);
    uint64_t end = 0;
    for (size_t i = 0; i < count; ++i) {
        const EditorTokenSpan& span = spans[i];
        if (span.length == 0) fail("empty span");
        if (span.start < end) fail("spans overlap or descend");
        if (span.start + span.length > size) fail("span beyond the text");
        end = span.start + span.length;
        if (span.syntax_class == csv_codec::kDelimiterClass) {
            if (span.length != 1 || text[span.start] != delimiter) fail("delimiter span is not a delimiter");
        } else if (span.syntax_class != csv_codec::kOddColumnClass && span.syntax_class != csv_codec::kHeaderClass) {
            fail("unknown class");
        }
        if (span.syntax_class == csv_codec::kHeaderClass && base != 0) fail("header span in a later window");
    }
    const auto expected = csv_codec::reference::tokenize(text, base);
    if (expected.size() != count) fail("span count differs from the byte-at-a-time reading");
    for (size_t i = 0; i < count; ++i)
        if (!csv_codec::reference::same_span(expected[i], spans[i])) fail("span differs from the byte-at-a-time reading");
    csv_codec::csv_syntax_free_spans(spans);
    return 0;
}
