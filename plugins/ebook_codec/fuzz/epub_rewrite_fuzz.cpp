// A document whose stored archive is the fuzzed bytes, written back: the
// rewrite road over any archive either fails or gives an archive.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ebook_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "epub_rewrite_fuzz";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);  // destroyed at exit
    (void)platform;
    static const char html[] = "<p>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d</p><p>two</p>";
    const EditorRichChapterW chapters[] = {{0, "OEBPS/ch1.xhtml"}, {1, "OEBPS/ch2.xhtml"}};
    EditorRichDocument doc{};
    doc.html = html;
    doc.html_size = sizeof html - 1;
    doc.title = "";
    doc.epub_original = data;
    doc.epub_original_size = size;
    doc.epub_opf_path = "OEBPS/content.opf";
    doc.image_scheme = "epub";
    doc.chapters = chapters;
    doc.chapter_count = 2;
    doc.metadata = reinterpret_cast<const unsigned char*>("<metadata/>");
    doc.metadata_size = 11;
    doc.target_extension = "epub";
    EditorBuffer out;
    if (ebook_codec::epub_rich_write(&doc, &out) == EDITOR_OK && out.free) out.free(&out);
    return 0;
}
