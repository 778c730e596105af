// Any bytes handed to the PDF text reader: a refusal, or a plain-text
// result whose free function releases everything. Qt 6.4's PDF module
// keeps a little of every page without text and of every file it cannot
// load, so the call runs outside the leak check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pdf_text_codec.h"
#include "tests/support/fuzz_gui_application.h"
#include "tests/support/qt_pdf_leaks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zun_test::fuzz_gui_application("pdftext_rich_read_fuzz");
    EditorRichResult result;
    const int code = zun_test::without_leak_check([&] { return pdf_text_codec::pdftext_rich_read(data, size, &result); });
    if (code == EDITOR_OK) {
        if (result.kind != EDITOR_RICH_KIND_PLAIN || !result.text || result.text_len == 0) std::abort();
        result.free_result(&result);
    }
    return 0;
}
