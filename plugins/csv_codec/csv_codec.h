// The entries of the CSV and TSV plug-in: the text passes through unchanged
// in both directions (the host shows it in its table view), and the syntax
// entries highlight it when it is shown as text.
#pragma once

#include <cstddef>

#include "editor_plugin_api.h"

namespace csv_codec {

int read_csv(const unsigned char* text, size_t len, EditorBuffer* out);
int write_csv(const char* text, size_t len, EditorBuffer* out);
EditorSyntaxState* csv_syntax_create(const char* language);
void csv_syntax_destroy(EditorSyntaxState* state);
int csv_tokenize(EditorSyntaxState* state, const char* text, size_t len, size_t base, EditorCancelFn cancelled,
                 void* user, EditorTokenSpan** out_spans, size_t* out_count);
void csv_syntax_free_spans(EditorTokenSpan* spans);

// The plug-in's constant descriptor.
const EditorPluginInfo& descriptor();

}  // namespace csv_codec
