#include "csv_codec.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "csv_tokenizer.h"
#include "plugin_descriptor.h"
#include "plugin_guard.h"
#include "plugin_output.h"

// The state is opaque to the host; this plug-in keeps nothing in it.
struct EditorSyntaxState {
    int32_t unused = 0;
};

namespace csv_codec {
namespace {

constexpr const char* kExtensions[] = {"csv", "tsv", nullptr};
constexpr const char* kLanguages[] = {"csv", "tsv", nullptr};

constexpr EditorPluginInfo make_descriptor() {
    EditorPluginInfo info = zun_plugin::text_format_descriptor(
        {"com.editor.format.csv", "CSV / TSV", "1.0.0", "editor", "CSV and TSV reader/writer with row/column highlighting."},
        kExtensions, read_csv, write_csv);
    info.capabilities |= EDITOR_CAP_SYNTAX;
    info.syntax_languages = kLanguages;
    info.syntax_create = csv_syntax_create;
    info.syntax_destroy = csv_syntax_destroy;
    info.tokenize = csv_tokenize;
    info.free_spans = csv_syntax_free_spans;
    return info;
}

constexpr EditorPluginInfo kDescriptor = make_descriptor();

}  // namespace

int read_csv(const unsigned char* text, size_t len, EditorBuffer* out) {
    return zun_plugin::copy_to_buffer(text, len, out);
}

int write_csv(const char* text, size_t len, EditorBuffer* out) {
    return zun_plugin::copy_to_buffer(text, len, out);
}

EditorSyntaxState* csv_syntax_create(const char*) { return new (std::nothrow) EditorSyntaxState; }

void csv_syntax_destroy(EditorSyntaxState* state) { delete state; }

int csv_tokenize(EditorSyntaxState*, const char* text, size_t len, size_t base, EditorCancelFn cancelled,
                 void* user, EditorTokenSpan** out_spans, size_t* out_count) {
    return zun_plugin::guarded([&] { return tokenize(text, len, base, cancelled, user, out_spans, out_count); });
}

void csv_syntax_free_spans(EditorTokenSpan* spans) { std::free(spans); }

const EditorPluginInfo& descriptor() { return kDescriptor; }

}  // namespace csv_codec
