// Reading a 10 MB book of 400 HTML chapters through the rich-format codec
// onto the paper sheet (shown at 1000 x 800 on the offscreen platform):
// - the worst and the median batch of 4 chapters, after begin() and a first
//   batch of 2, as the rich tab assembles a book between event-loop turns;
// - the whole assembly against one QTextDocument::setHtml of the same HTML,
//   in the same run (medians of three rounds), on documents no view lays
//   out, beside the same chapters assembled by Qt alone (a scratch document
//   per chapter inserted as a fragment), and on sheets of the same size;
// - a zoom step's first frame on the assembled book (set_zoom_percent, then
//   a synchronous repaint), beside the same step on a bare QTextEdit;
// - the heap begin_read adds beyond the plug-in's own allocations at its
//   peak (the moment the plug-in's result is released), against the result's
//   size: the result is copied once.
// Links: zun_app_format_views
#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "bench_support.h"
#include "editor/plugins/loaded_plugin.h"
#include "qt_bench_app.h"

namespace {

constexpr int kChapters = 400;
constexpr size_t kBookBytes = size_t{10} << 20;

struct Book {
    std::string html;
    std::vector<uint32_t> offsets;
};

Book make_book() {
    static const char* const kSentences[] = {
        "Жили-были старик со старухой у самого синего моря. ",
        "The quick brown fox jumps over the lazy dog, and then <b>again</b>. ",
        "彼は静かに窓の外を見つめていた。",
        "Он <i>долго</i> смотрел на волны и молчал. ",
        "Numbers 12 345 and 6,789 stay as they are; so do <span style='color:#663399'>colours</span>. ",
    };
    Book book;
    book.html.reserve(kBookBytes + 4096);
    const size_t per_chapter = kBookBytes / kChapters;
    for (int c = 0; c < kChapters; ++c) {
        book.offsets.push_back(static_cast<uint32_t>(book.html.size()));
        const size_t end = book.html.size() + per_chapter;
        book.html += "<h2>Глава " + std::to_string(c + 1) + "</h2>";
        int k = c;
        while (book.html.size() + 200 < end) {
            book.html += "<p>";
            for (int s = 0; s < 4; ++s) book.html += kSentences[k++ % 5];
            book.html += "</p>";
        }
    }
    return book;
}

// An in-process rich reader serving the book: it copies it into blocks of
// its own, as a plug-in does, and notes the heap when its result goes.
const Book* g_book = nullptr;
uint64_t g_plugin_bytes = 0;
uint64_t g_heap_at_release = 0;
std::vector<std::string> g_titles;

void release(EditorRichResult* result) {
    g_heap_at_release = bench::heap_in_use();
    std::free(const_cast<char*>(result->text));
    std::free(const_cast<EditorRichChapter*>(result->chapters));
}

int read_book(const unsigned char*, size_t, EditorRichResult* out) {
    const size_t text = g_book->html.size();
    const size_t chapters = g_book->offsets.size() * sizeof(EditorRichChapter);
    char* body = static_cast<char*>(std::malloc(text));
    auto* marks = static_cast<EditorRichChapter*>(std::malloc(chapters));
    std::memcpy(body, g_book->html.data(), text);
    for (size_t i = 0; i < g_book->offsets.size(); ++i) marks[i] = {g_book->offsets[i], g_titles[i].c_str()};
    g_plugin_bytes = text + chapters;
    out->kind = EDITOR_RICH_KIND_HTML;
    out->text = body;
    out->text_len = text;
    out->format_key = "epub";
    out->chapters = marks;
    out->chapter_count = g_book->offsets.size();
    out->free_result = release;
    return EDITOR_OK;
}

std::unique_ptr<zun_app::PaperTextEdit> shown_sheet() {
    auto sheet = std::make_unique<zun_app::PaperTextEdit>();
    sheet->resize(1000, 800);
    sheet->show();
    QCoreApplication::processEvents();
    return sheet;
}

// The whole book through begin_read and batches (2, then 4 at a time), each
// batch's time added to `batches`; the total in milliseconds.
double assemble(const zun_app::PluginRichCodec& codec, const QByteArray& bytes, QTextDocument& document,
                std::vector<double>* batches) {
    bench::Stopwatch total;
    std::unique_ptr<zun_app::RichDocumentBuilder> builder = codec.begin_read(bytes, document);
    if (builder == nullptr) return 0;
    builder->begin();
    builder->assemble_batch(2);
    bool more = true;
    while (more) {
        bench::Stopwatch batch;
        more = builder->assemble_batch(4);
        if (batches != nullptr) batches->push_back(batch.ms());
    }
    builder->finish();
    return total.ms();
}

// A zoom step and the frame it paints at once.
template <class Step>
double first_frame_ms(QWidget& viewport, Step step) {
    bench::Stopwatch clock;
    step();
    viewport.repaint();
    return clock.ms();
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const Book book = make_book();
    g_book = &book;
    for (int c = 0; c < kChapters; ++c) g_titles.push_back("Глава " + std::to_string(c + 1));

    EditorPluginInfo info{};
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = "org.zun.bench.book";
    info.capabilities = EDITOR_CAP_RICH_READER;
    info.rich_read = read_book;
    info.format_key = "epub";
    editor::LoadedPlugin plugin;
    plugin.info = &info;
    const zun_app::PluginRichCodec codec(&plugin, QStringLiteral("epub"));
    const QByteArray bytes("book");

    const QString html = QString::fromStdString(book.html);

    // The heap the read adds beyond the plug-in's own blocks.
    {
        QTextDocument document;
        const uint64_t heap_before = bench::heap_in_use();
        std::unique_ptr<zun_app::RichDocumentBuilder> builder = codec.begin_read(bytes, document);
        if (builder == nullptr) return 1;
        const double beyond = static_cast<double>(g_heap_at_release) - static_cast<double>(heap_before) -
                              static_cast<double>(g_plugin_bytes);
        bench::figure("rich_begin_read_heap_beyond_plugin", beyond / g_plugin_bytes, "x result");
    }

    // Batches, as the tab runs them: 2 after begin(), then 4 at a time, on a
    // shown sheet; against one setHtml of the same HTML on a sheet of the same
    // size; three rounds, the medians.
    std::vector<double> batches, assemblies, set_htmls;
    std::unique_ptr<zun_app::PaperTextEdit> sheet;
    for (int round = 0; round < 3; ++round) {
        sheet = shown_sheet();
        sheet->document()->setUndoRedoEnabled(false);
        assemblies.push_back(assemble(codec, bytes, *sheet->document(), &batches));
        auto baseline = shown_sheet();
        baseline->document()->setUndoRedoEnabled(false);
        bench::Stopwatch set_html;
        baseline->document()->setHtml(html);
        set_htmls.push_back(set_html.ms());
    }
    bench::figure("rich_batch4_max", *std::max_element(batches.begin(), batches.end()), "ms");
    bench::figure("rich_batch4_median", bench::median(batches), "ms");
    bench::figure("rich_sheet_assembly_total", bench::median(assemblies), "ms");
    bench::figure("rich_sheet_sethtml_same_html", bench::median(set_htmls), "ms");
    bench::figure("rich_sheet_assembly_vs_sethtml", bench::median(assemblies) / bench::median(set_htmls), "x");

    // The same on documents no view lays out, each round beside the same
    // chapters assembled by Qt alone (a scratch document per chapter,
    // inserted as a fragment).
    std::vector<double> plain_assemblies, plain_set_htmls, qt_only;
    for (int round = 0; round < 3; ++round) {
        {
            QTextDocument document;
            document.setUndoRedoEnabled(false);
            plain_assemblies.push_back(assemble(codec, bytes, document, nullptr));
        }
        {
            QTextDocument document;
            document.setUndoRedoEnabled(false);
            bench::Stopwatch clock;
            QTextCursor cursor(&document);
            QTextDocument scratch;
            for (size_t i = 0; i < book.offsets.size(); ++i) {
                const size_t start = book.offsets[i];
                const size_t end = i + 1 < book.offsets.size() ? book.offsets[i + 1] : book.html.size();
                scratch.setHtml(QString::fromUtf8(book.html.data() + start, static_cast<qsizetype>(end - start)));
                if (i > 0) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
                cursor.insertFragment(QTextDocumentFragment(&scratch));
            }
            qt_only.push_back(clock.ms());
        }
        {
            QTextDocument baseline;
            baseline.setUndoRedoEnabled(false);
            bench::Stopwatch set_html;
            baseline.setHtml(html);
            plain_set_htmls.push_back(set_html.ms());
        }
    }
    bench::figure("rich_assembly_total", bench::median(plain_assemblies), "ms");
    bench::figure("rich_sethtml_same_html", bench::median(plain_set_htmls), "ms");
    bench::figure("rich_assembly_vs_sethtml", bench::median(plain_assemblies) / bench::median(plain_set_htmls), "x");
    bench::figure("rich_qt_chapters_vs_sethtml", bench::median(qt_only) / bench::median(plain_set_htmls), "x");

    // Zoom steps on the assembled book, once its first frame is laid out.
    sheet->viewport()->repaint();
    std::vector<double> steps;
    for (int zoom : {110, 120, 130, 140, 150, 140, 130, 120, 110, 100, 90, 100}) {
        steps.push_back(first_frame_ms(*sheet->viewport(), [&] { sheet->set_zoom_percent(zoom); }));
        QCoreApplication::processEvents();
    }
    bench::figure("rich_zoom_step_first_frame", bench::median(steps), "ms");
    bench::figure("rich_zoom_step_first_frame_max", *std::max_element(steps.begin(), steps.end()), "ms");
    sheet.reset();

    QTextEdit bare;
    bare.resize(1000, 800);
    bare.show();
    bare.document()->setUndoRedoEnabled(false);
    bare.setHtml(html);
    bare.viewport()->repaint();
    std::vector<double> bare_steps;
    const double base = bare.document()->defaultFont().pointSizeF();
    for (int zoom : {110, 120, 130, 140, 150, 140, 130, 120, 110, 100, 90, 100}) {
        bare_steps.push_back(first_frame_ms(*bare.viewport(), [&] {
            QFont font = bare.document()->defaultFont();
            font.setPointSizeF(base * zoom / 100.0);
            bare.document()->setDefaultFont(font);
        }));
        QCoreApplication::processEvents();
    }
    bench::figure("bare_textedit_zoom_step_first_frame", bench::median(bare_steps), "ms");
    return 0;
}
