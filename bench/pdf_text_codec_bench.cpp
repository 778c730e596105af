// Links: pdf_text_codec_core
// The PDF plug-in over a 1,000-page text PDF written by the test PDF
// builder (50 lines a page): pdftext_rich_read beside `pdftotext FILE
// /dev/null` in the same run, medians of five, on the clock and in
// processor time (the read's thread against the tool's process, which on a
// loaded machine says more than the clock); and the export of a rich
// document of about a thousand A4 pages through pdftext_rich_write.
// Target: the read <= 1.5 x pdftotext; the export is reported.
#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pdf_text_codec.h"
#include "tests/support/pdf_builder.h"

namespace {

constexpr int kPages = 1000;
constexpr int kLinesPerPage = 50;
// Paragraphs of the exported document, about kPages pages of A4.
constexpr int kExportParagraphs = 32'000;

const char* const kWords[] = {"report", "Caf\xe9", "river", "number", "na\xef" "ve", "window", "garden", "stra\xdf" "e",
                              "letter", "engine", "yellow", "\xfc" "ber", "market", "silver", "se\xf1or", "planet"};

std::string write_document() {
    const std::string path = (bench::data_dir() / "pdf_text_1000_pages.pdf").string();
    std::error_code error;
    if (std::filesystem::file_size(path, error) > 0 && !error) return path;
    zun_test::PdfBuilder pdf;
    for (int page = 0; page < kPages; ++page) {
        pdf.add_page(595, 842);
        for (int line = 0; line < kLinesPerPage; ++line) {
            std::string text = std::to_string(page + 1) + "." + std::to_string(line + 1);
            for (int word = 0; word < 11; ++word) text += std::string(" ") + kWords[(page * 7 + line * 3 + word) % 16];
            pdf.add_text(page, 56, 60 + line * 14.5, 10, text);
        }
    }
    return pdf.write(path) ? path : std::string();
}

QByteArray read_file(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray export_html() {
    QByteArray html = "<h1>Годовой отчёт</h1>";
    for (int i = 0; i < kExportParagraphs; ++i) {
        html += "<p>Абзац " + QByteArray::number(i + 1) + ": naïve café Straße 漢字 — the quick brown fox, again</p>";
    }
    return html;
}

// Processor time of the children this process waited for, in ms.
double children_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int page_count(const QByteArray& pdf) {
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pageCount();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const std::string path = write_document();
    if (path.empty()) {
        std::printf("# could not write the PDF\n");
        return 1;
    }
    const QByteArray bytes = read_file(path);

    std::vector<double> reads, tool, read_cpu, tool_cpu;
    size_t text_bytes = 0;
    for (int round = 0; round < 5; ++round) {
        bench::Stopwatch clock;
        const double cpu_before = bench::thread_cpu_ms();
        EditorRichResult result{};
        if (pdf_text_codec::pdftext_rich_read(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                              size_t(bytes.size()), &result) != EDITOR_OK) {
            std::printf("# the read failed\n");
            return 1;
        }
        reads.push_back(clock.seconds());
        read_cpu.push_back(bench::thread_cpu_ms() - cpu_before);
        text_bytes = result.text_len;
        result.free_result(&result);
        if (!pdftotext.isEmpty()) {
            clock.restart();
            const double children_before = children_cpu_ms();
            QProcess process;
            process.start(pdftotext, {QString::fromStdString(path), QStringLiteral("/dev/null")});
            process.waitForFinished(600000);
            tool.push_back(clock.seconds());
            tool_cpu.push_back(children_cpu_ms() - children_before);
        }
    }
    bench::figure("pdftext_read_1000_pages_s", bench::median(reads), "s");
    bench::figure("pdftext_read_1000_pages_text", double(text_bytes) / 1e6, "MB");
    if (!tool.empty()) {
        bench::figure("pdftext_read_1000_pages_pdftotext_s", bench::median(tool), "s");
        bench::figure("pdftext_read_vs_pdftotext", bench::median(reads) / bench::median(tool), "x (target <= 1.5)");
        bench::figure("pdftext_read_1000_pages_cpu_ms", bench::median(read_cpu), "ms");
        bench::figure("pdftext_read_1000_pages_pdftotext_cpu_ms", bench::median(tool_cpu), "ms");
        bench::figure("pdftext_read_vs_pdftotext_cpu", bench::median(read_cpu) / bench::median(tool_cpu),
                      "x (target <= 1.5)");
    } else {
        std::printf("# pdftotext is not installed: no comparison\n");
    }

    const QByteArray html = export_html();
    EditorRichDocument doc{};
    doc.html = html.constData();
    doc.html_size = uint64_t(html.size());
    doc.title = "Годовой отчёт";
    doc.epub_opf_path = "";
    doc.image_scheme = "";
    doc.target_extension = "pdf";
    bench::Stopwatch clock;
    EditorBuffer out{};
    if (pdf_text_codec::pdftext_rich_write(&doc, &out) != EDITOR_OK) {
        std::printf("# the export failed\n");
        return 1;
    }
    const double seconds = clock.seconds();
    const QByteArray pdf(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
    out.free(&out);
    bench::figure("pdftext_export_s", seconds, "s");
    bench::figure("pdftext_export_pages", page_count(pdf), "pages");
    bench::figure("pdftext_export_mb", double(pdf.size()) / 1e6, "MB");
    return 0;
}
