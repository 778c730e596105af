// Links: rtf_codec_core
// The RTF plug-in over a generated 10 MB file (a third text with Unicode
// escapes and their fallbacks, bold and italic groups and hyperlink fields,
// two thirds PNG pictures as hex), against `unrtf --html` in the same run;
// writing the document read; the recovery diff of a one-word edit at 1 MB
// and 10 MB, and its apply; hostile files that must stay linear.
// Targets: read <= 0.3 x unrtf --html and <= 500 ms; write <= 1 s; heap peak
// of the read <= 4 x the file; diff at 1 MB <= 200 ms; apply <= the read's
// time + 10 %.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor/patch/text_patch.h"
#include "richtext/reconstruct_document.h"
#include "richtext/rtf_writer.h"
#include "rtf_codec.h"
#include "rtf_fixture.h"

namespace {

const char* const kWords[] = {"\\u1082\\'3f\\u1085\\'3f\\u1080\\'3f\\u1075\\'3f\\u1072\\'3f",  // книга
                              "\\u28450\\'3f\\u23383\\'3f",                                      // 漢字
                              "\\u1513\\'3f\\u1500\\'3f\\u1493\\'3f\\u1501\\'3f",                // שלום
                              "\\uc0 \\u55357\\uc1 \\u56832\\'3f",                               // 😀
                              "the", "reader", "page", "na\\u239\\'ef ve", "paragraph", "word"};

QByteArray noise_png(std::mt19937& random, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) line[x] = random() | 0xff000000u;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// About `size` bytes: paragraphs of text up to a third, then pictures.
QByteArray generated_rtf(size_t size) {
    std::mt19937 random(81);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\n";
    rtf.reserve(qsizetype(size + (1 << 20)));
    int paragraph = 0;
    while (size_t(rtf.size()) < size / 3) {
        rtf += "\\pard\\plain ";
        for (int w = 0; w < 60; ++w) {
            const char* word = kWords[random() % std::size(kWords)];
            switch (random() % 8) {
            case 0: rtf += "{\\b "; rtf += word; rtf += "}"; break;
            case 1: rtf += "{\\i "; rtf += word; rtf += "}"; break;
            case 2:
                rtf += "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/";
                rtf += QByteArray::number(paragraph);
                rtf += "\"}{\\fldrslt ";
                rtf += word;
                rtf += "}}";
                break;
            default: rtf += word;
            }
            rtf += ' ';
        }
        rtf += "\\par\n";
        ++paragraph;
    }
    while (size_t(rtf.size()) < size) {
        const QByteArray png = noise_png(random, 400);
        rtf += "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv noise}}}\\pngblip\\picw400\\pich400\n";
        const QByteArray hex = png.toHex();
        for (qsizetype at = 0; at < hex.size(); at += 128) {
            rtf += hex.mid(at, 128);
            rtf += '\n';
        }
        rtf += "}}\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

double run_ms(const std::string& command) {
    bench::Stopwatch watch;
    if (std::system(command.c_str()) != 0) return -1;
    return watch.ms();
}

const unsigned char* bytes_of(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// The document the host hands back after a read: the HTML and its images.
rtf_fixture::HostDocument host_copy(const EditorRichResult& read) {
    rtf_fixture::HostDocument host(std::string(reinterpret_cast<const char*>(read.text), read.text_len));
    for (uint64_t i = 0; i < read.image_count; ++i) {
        host.images.emplace_back(read.images[i].name, QByteArray(reinterpret_cast<const char*>(read.images[i].data),
                                                                 qsizetype(read.images[i].size)));
    }
    return host;
}

struct Timed {
    double ms = 0;
    uint64_t heap_peak = 0;
};

Timed timed_read(const QByteArray& rtf, EditorRichResult* out) {
    Timed t;
    bench::PeakHeap peak;
    const uint64_t before = bench::heap_in_use();
    bench::Stopwatch watch;
    if (rtf_codec::rtf_rich_read(bytes_of(rtf), size_t(rtf.size()), out) != EDITOR_OK) std::exit(1);
    t.ms = watch.ms();
    t.heap_peak = peak.stop() - before;
    return t;
}

double best_read_ms(const QByteArray& rtf, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        EditorRichResult out;
        times.push_back(timed_read(rtf, &out).ms);
        out.free_result(&out);
    }
    return bench::median(times);
}

// A file written by the plug-in itself, the host's HTML of it, and the diff
// of that HTML with one word replaced.
void recovery_figures(size_t size, const char* name, bool with_apply) {
    QTextDocument document;
    QString html;
    for (int n = 0; size_t(html.size()) * 2 < size; ++n) {
        html += QStringLiteral("<h2>Глава %1</h2><p>Paragraph %1 with <b>bold</b>, <i>курсив</i>, 漢字かな 😀 "
                               "and שלום עולם, word%1 end.</p><ul><li>item %1</li></ul>")
                    .arg(n);
    }
    document.setHtml(html);
    const QByteArray base = richtext::qdoc_to_rtf(document);
    EditorRichResult read;
    if (rtf_codec::rtf_rich_read(bytes_of(base), size_t(base.size()), &read) != EDITOR_OK) std::exit(1);
    rtf_fixture::HostDocument host = host_copy(read);
    read.free_result(&read);
    QTextDocument edited;
    edited.setHtml(QString::fromStdString(host.html));
    QTextCursor cursor = edited.find(QStringLiteral("word77 "));
    cursor.insertText(QStringLiteral("слово "));
    host.html = edited.toHtml().toStdString();
    const EditorRichDocument* doc = host.get();

    std::vector<double> times;
    std::vector<double> cpu_times;
    EditorBuffer payload{};
    for (int i = 0; i < 3; ++i) {
        if (payload.free) payload.free(&payload);
        const double cpu = bench::thread_cpu_ms();
        bench::Stopwatch watch;
        if (rtf_codec::rtf_recovery_diff(bytes_of(base), size_t(base.size()), doc, &payload) != EDITOR_OK)
            std::exit(1);
        times.push_back(watch.ms());
        cpu_times.push_back(bench::thread_cpu_ms() - cpu);
    }
    char label[96];
    {
        // Where the diff's time goes: the rebuild of the host's document,
        // the writing and the patch.
        double cpu = bench::thread_cpu_ms();
        bench::Stopwatch watch;
        QTextDocument rebuilt;
        richtext::reconstruct_document(*doc, rebuilt);
        const double rebuild_ms = bench::thread_cpu_ms() - cpu;
        cpu = bench::thread_cpu_ms();
        const QByteArray rewritten = richtext::qdoc_to_rtf(rebuilt);
        const double write_ms = bench::thread_cpu_ms() - cpu;
        watch.restart();
        const auto hunks = editor::patch::diff(std::string_view(base.constData(), size_t(base.size())),
                                               std::string_view(rewritten.constData(), size_t(rewritten.size())),
                                               rtf_codec::kPatchContext);
        const double patch_ms = watch.ms();
        std::snprintf(label, sizeof label, "rtf_recovery_diff_%s_rebuild_cpu", name);
        bench::figure(label, rebuild_ms, "ms");
        std::snprintf(label, sizeof label, "rtf_recovery_diff_%s_write_cpu", name);
        bench::figure(label, write_ms, "ms");
        std::snprintf(label, sizeof label, "rtf_recovery_diff_%s_patch", name);
        bench::figure(label, patch_ms, "ms");
        std::snprintf(label, sizeof label, "rtf_recovery_host_html_%s", name);
        bench::figure(label, double(host.html.size()) / (1 << 20), "MiB");
        (void)hunks;
    }
    std::snprintf(label, sizeof label, "rtf_recovery_diff_%s", name);
    bench::figure(label, bench::median(times), with_apply ? "ms (target <= 200)" : "ms (reported)");
    std::snprintf(label, sizeof label, "rtf_recovery_diff_%s_cpu", name);
    bench::figure(label, bench::median(cpu_times), "ms");
    std::snprintf(label, sizeof label, "rtf_recovery_payload_%s", name);
    bench::figure(label, double(payload.size), "bytes");
    if (with_apply) {
        std::vector<double> apply_times;
        for (int i = 0; i < 3; ++i) {
            EditorRichResult out;
            size_t unplaced = 0;
            bench::Stopwatch watch;
            if (rtf_codec::rtf_recovery_apply(bytes_of(base), size_t(base.size()), payload.data, payload.size, &out,
                                              &unplaced) != EDITOR_OK)
                std::exit(1);
            apply_times.push_back(watch.ms());
            out.free_result(&out);
        }
        const double read_ms = best_read_ms(base, 3);
        std::snprintf(label, sizeof label, "rtf_recovery_apply_%s", name);
        bench::figure(label, bench::median(apply_times), "ms");
        std::snprintf(label, sizeof label, "rtf_read_%s", name);
        bench::figure(label, read_ms, "ms");
        std::snprintf(label, sizeof label, "rtf_recovery_apply_vs_read_%s", name);
        bench::figure(label, bench::median(apply_times) / read_ms, "x (target <= 1.1)");
    }
    payload.free(&payload);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray rtf = generated_rtf(10u << 20);
    const QString path = dir.filePath("generated.rtf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) return 1;
    }
    bench::figure("rtf_file_size", double(rtf.size()) / (1 << 20), "MiB");

    const double unrtf_ms = run_ms("unrtf --html '" + path.toStdString() + "' > /dev/null 2>&1");
    EditorRichResult result;
    const Timed first = timed_read(rtf, &result);
    const double read_ms = std::min(first.ms, best_read_ms(rtf, 3));
    bench::figure("rtf_read_10mb", read_ms, "ms (target <= 500)");
    bench::figure("unrtf_html_10mb", unrtf_ms, unrtf_ms < 0 ? "ms (unrtf missing)" : "ms");
    if (unrtf_ms > 0) bench::figure("rtf_read_vs_unrtf", read_ms / unrtf_ms, "x (target <= 0.3)");
    bench::figure("rtf_read_heap_peak_vs_file", double(first.heap_peak) / double(rtf.size()), "x (target <= 4)");
    bench::figure("rtf_read_pictures", double(result.image_count), "pictures");

    rtf_fixture::HostDocument host = host_copy(result);
    result.free_result(&result);
    const EditorRichDocument* doc = host.get();
    {
        std::vector<double> times;
        std::vector<double> cpu_times;
        for (int i = 0; i < 3; ++i) {
            EditorBuffer out;
            const double cpu = bench::thread_cpu_ms();
            bench::Stopwatch watch;
            if (rtf_codec::rtf_rich_write(doc, &out) != EDITOR_OK) return 1;
            times.push_back(watch.ms());
            cpu_times.push_back(bench::thread_cpu_ms() - cpu);
            out.free(&out);
        }
        bench::figure("rtf_write_10mb", bench::median(times), "ms (target <= 1000)");
        bench::figure("rtf_write_10mb_cpu", bench::median(cpu_times), "ms");
        const double cpu_before = bench::thread_cpu_ms();
        QTextDocument rebuilt;
        richtext::reconstruct_document(*doc, rebuilt);
        bench::figure("rtf_write_10mb_rebuild_cpu", bench::thread_cpu_ms() - cpu_before, "ms");
        bench::figure("rtf_write_10mb_host_html", double(host.html.size()) / (1 << 20), "MiB");
    }

    recovery_figures(1u << 20, "1mb", true);
    if (std::getenv("ZUN_RTF_BENCH_QUICK")) return 0;
    recovery_figures(10u << 20, "10mb", false);

    // Hostile files of about 10 MB each, against the plain text above: the
    // time per byte must stay of one order.
    struct Hostile {
        const char* name;
        QByteArray rtf;
    };
    const Hostile hostile[] = {
        {"rtf_read_nested_groups_10mb", "{\\rtf1 " + QByteArray(5 << 20, '{') + "x" + QByteArray(5 << 20, '}')},
        {"rtf_read_long_parameter_10mb", "{\\rtf1\\b" + QByteArray(10 << 20, '7') + " x}"},
        {"rtf_read_stray_braces_10mb", "{\\rtf1 " + QByteArray(10 << 20, '}')},
        {"rtf_read_huge_fallback_10mb", "{\\rtf1\\uc9999999\\u1055 " + QByteArray(10 << 20, 'a') + "}"},
    };
    for (const Hostile& h : hostile) bench::figure(h.name, best_read_ms(h.rtf, 1), "ms (linear: about the 10 MB read)");
    return 0;
}
