// Links: fictionbook_codec_core
// The FB2 plug-in over a generated book of about 10 MB (1,000 sections with
// poems and cites, 100 base64 pictures), against `xmllint --noout` of the
// same file in the same run; the heap peak of reading; writing the document
// read back as a book.
// Targets: read <= 3 x xmllint --noout; write <= 1 s; heap peak <= 4 x the
// file.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "book_text.h"
#include "fictionbook_codec.h"
#include "richtext/fb2_writer.h"
#include "richtext/reconstruct_document.h"

namespace {

QByteArray generated_book() {
    std::mt19937 random(11);
    std::string body;
    for (int i = 0; i < 1000; ++i) {
        body += "<section><title><p>Глава " + std::to_string(i) + "</p></title>\n";
        body += "<epigraph><p>" + bench::book_words(random, 80) + "</p><text-author>Автор</text-author></epigraph>\n";
        if (i % 10 == 0) body += "<image l:href=\"#pic" + std::to_string(i / 10) + "\"/>\n";
        for (int p = 0; p < 7; ++p)
            body += "<p>" + bench::book_words(random, 600) + " <emphasis>курсив</emphasis> <strong>жирный</strong></p>\n";
        body += "<poem><title><p>Стихи</p></title><stanza>";
        for (int v = 0; v < 4; ++v) body += "<v>" + bench::book_words(random, 50) + "</v>";
        body += "</stanza><text-author>Поэт</text-author></poem>\n";
        body += "<cite><p>" + bench::book_words(random, 300) + "</p></cite>\n";
        body += "<section><title><p>Часть " + std::to_string(i) + "</p></title><p>" + bench::book_words(random, 400) +
                " <a l:href=\"#n1\">[1]</a></p></section>\n</section>\n";
    }
    std::string binaries;
    for (int i = 0; i < 100; ++i) {
        QByteArray image(30 * 1024, Qt::Uninitialized);
        for (auto& byte : image) byte = char(random());
        binaries += "<binary id=\"pic" + std::to_string(i) + "\" content-type=\"image/jpeg\">" +
                    image.toBase64().toStdString() + "</binary>\n";
    }
    const std::string book =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
        "xmlns:l=\"http://www.w3.org/1999/xlink\">\n<description><title-info><genre>prose</genre><author>"
        "<first-name>Лев</first-name><last-name>Толстой</last-name></author><book-title>Большая книга</book-title>"
        "<coverpage><image l:href=\"#pic0\"/></coverpage><lang>ru</lang></title-info></description>\n<body>\n" +
        body + "</body>\n" + binaries + "</FictionBook>\n";
    return QByteArray::fromStdString(book);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray book = generated_book();
    const QString book_path = dir.filePath("book.fb2");
    {
        QFile file(book_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(book) != book.size()) return 1;
    }
    bench::figure("fb2_file_size", double(book.size()) / (1 << 20), "MiB");
    bench::command_ms("cat '" + book_path.toStdString() + "' > /dev/null");

    // Best of three runs each, taken in turns: the machine is shared. The
    // processor time is the steadier figure on a loaded machine (the read
    // and xmllint run on one thread each).
    std::vector<double> xmllint_runs, xmllint_cpu_runs, read_runs, read_cpu_runs;
    EditorRichResult result{};
    uint64_t read_peak = 0;
    for (int run = 0; run < 3; ++run) {
        const double children_before = bench::children_cpu_ms();
        xmllint_runs.push_back(bench::command_ms("xmllint --noout '" + book_path.toStdString() + "'"));
        xmllint_cpu_runs.push_back(bench::children_cpu_ms() - children_before);
        if (result.free_result) result.free_result(&result);
        bench::PeakHeap peak;
        const uint64_t before = bench::heap_in_use();
        const double cpu_before = bench::thread_cpu_ms();
        bench::Stopwatch watch;
        if (fictionbook_codec::fb2_rich_read(reinterpret_cast<const unsigned char*>(book.constData()),
                                             size_t(book.size()), &result) != EDITOR_OK)
            return 1;
        read_runs.push_back(watch.ms());
        read_cpu_runs.push_back(bench::thread_cpu_ms() - cpu_before);
        read_peak = std::max(read_peak, peak.stop() - before);
    }
    const auto best = [](const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); };
    bench::figure("fb2_read", best(read_runs), "ms");
    bench::figure("xmllint_noout", best(xmllint_runs), "ms");
    bench::figure("fb2_read_vs_xmllint", best(read_runs) / best(xmllint_runs), "x (target <= 3)");
    bench::figure("fb2_read_cpu", best(read_cpu_runs), "ms");
    bench::figure("xmllint_noout_cpu", best(xmllint_cpu_runs), "ms");
    bench::figure("fb2_read_vs_xmllint_cpu", best(read_cpu_runs) / best(xmllint_cpu_runs), "x (target <= 3)");
    bench::figure("fb2_read_heap_peak_vs_file", double(read_peak) / double(book.size()), "x (target <= 4)");

    // The record the host hands back after reading it.
    EditorRichDocument doc{};
    doc.html = result.text;
    doc.html_size = result.text_len;
    doc.title = "";
    doc.metadata = result.metadata;
    doc.metadata_size = result.metadata_len;
    doc.epub_opf_path = "";
    doc.image_scheme = "fb2";
    doc.images = result.images;
    doc.image_count = result.image_count;
    doc.target_extension = "fb2";
    std::vector<double> write_runs, write_cpu_runs;
    for (int run = 0; run < 3; ++run) {
        EditorBuffer out;
        const double cpu_before = bench::thread_cpu_ms();
        bench::Stopwatch watch;
        if (fictionbook_codec::fb2_rich_write(&doc, &out) != EDITOR_OK) return 1;
        write_runs.push_back(watch.ms());
        write_cpu_runs.push_back(bench::thread_cpu_ms() - cpu_before);
        if (run == 0) bench::figure("fb2_written_size", double(out.size) / (1 << 20), "MiB");
        out.free(&out);
    }
    bench::figure("fb2_write", best(write_runs), "ms (target <= 1000)");
    bench::figure("fb2_write_cpu", best(write_cpu_runs), "ms (target <= 1000)");

    // The two halves of a write: the document rebuilt from the record, and
    // the book written from the document.
    QTextDocument document;
    bench::Stopwatch rebuild;
    richtext::reconstruct_document(doc, document);
    bench::figure("fb2_write_rebuild", rebuild.ms(), "ms");
    bench::Stopwatch convert;
    const QByteArray written = richtext::qdoc_to_fb2(document);
    bench::figure("fb2_write_convert", convert.ms(), "ms");
    result.free_result(&result);
    return 0;
}
