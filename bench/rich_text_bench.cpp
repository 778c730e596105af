// The text of rich documents for search.
//  - html_to_search_text over a 16 MiB generated HTML book, beside the same
//    five steps with Python's `re` over the same text, timed inside Python
//    in the same run (target: no slower than Python), in MB/s; Python's
//    output is checked to be ours.
//  - The crash journal's cost: find in files over 1,000 small rich
//    documents read by a plug-in, with the journal and without (target:
//    at most 2 % more).
//  - How soon an extraction waiting for a busy plug-in gives up after its
//    cancel (the turn re-checks every 25 ms).
// Links: zun_app_search_panel
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/plugin_host/plugin_call_guard.h"
#include "app/search_panel/extract/extraction_journal.h"
#include "app/search_panel/extract/html_search_text.h"
#include "app/search_panel/extract/rich_text_extractor.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/search/file_search.h"
#include "qt_bench_app.h"

namespace {

constexpr qsizetype kBookBytes = qsizetype{16} << 20;

// Chapters of paragraphs in several scripts, with the markup a converted
// book carries: headings, divisions, line breaks, list items, entities and
// character references, and blank lines between blocks.
QByteArray html_book() {
    const QByteArray paragraphs[] = {
        "<p class=\"text\">Он сказал: &laquo;Пойдём&raquo; &mdash; и&nbsp;вышел. &#1040;&#x416;</p>\n",
        "<p>The quick brown fox &amp; the lazy dog &lt;jumped&gt; over &quot;it&quot;.<br/>Again.</p>\n\n\n",
        "<div dir=\"rtl\"><span>שלום עולם, זהו משפט ארוך למדי בעברית.</span></div>\n",
        "<li>第一章 天地玄黃 宇宙洪荒 &#x4E2D;&#25991; &apos;quoted&apos;</li>\n",
        "<p><em>Emphasis</em>, <strong>strong</strong> and <a href=\"#n1\" id=\"r1\">a note</a>.</p>\n\n\n\n",
    };
    QByteArray book = "<html><head><title>Book</title></head><body>\n";
    book.reserve(kBookBytes + 4096);
    for (int chapter = 1; book.size() < kBookBytes; ++chapter) {
        book += "<h1>Chapter " + QByteArray::number(chapter) + "</h1>\n";
        for (int i = 0; i < 40 && book.size() < kBookBytes; ++i) book += paragraphs[(chapter + i) % 5];
    }
    return book + "</body></html>\n";
}

constexpr char kPythonSteps[] = R"(
import re, sys, time
text = open(sys.argv[1], encoding='utf-8').read()
block = re.compile(r'</(?:p|div|h[1-6]|li|tr|blockquote)\s*>|<br\s*/?>', re.I | re.A)
tag = re.compile(r'<[^>]*>')
dec = re.compile(r'&#(\d+);', re.A)
hexr = re.compile(r'&#x([0-9A-Fa-f]+);')
blanks = re.compile(r'\n{3,}')
def numeric(base):
    def put(match):
        value = int(match.group(1), base)
        if value < 1 or value > 0x10FFFF or 0xD800 <= value <= 0xDFFF:
            return ''
        return chr(value)
    return put
def convert(t):
    t = block.sub('\n', t)
    t = tag.sub('', t)
    t = dec.sub(numeric(10), t)
    t = hexr.sub(numeric(16), t)
    for a, b in (('&nbsp;', ' '), ('&apos;', "'"), ('&lt;', '<'), ('&gt;', '>'), ('&quot;', '"'), ('&amp;', '&')):
        t = t.replace(a, b)
    return blanks.sub('\n\n', t)
times = []
for _ in range(5):
    start = time.perf_counter()
    out = convert(text)
    times.append(time.perf_counter() - start)
open(sys.argv[2], 'w', encoding='utf-8', newline='').write(out)
print(sorted(times)[len(times) // 2] * 1000)
)";

void html_figures(const QTemporaryDir& dir) {
    const QByteArray book = html_book();
    const QString input = dir.filePath(QStringLiteral("book.html"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(book) != book.size()) return;
    file.close();
    const QString html = QString::fromUtf8(book);
    const double megabytes = double(book.size()) / 1e6;

    QString text;
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        bench::Stopwatch watch;
        text = zun_app::html_to_search_text(html);
        runs.push_back(watch.ms());
    }
    const double ours = bench::median(runs);
    bench::figure("html_to_search_text_16mib_ms", ours, "ms");
    bench::figure("html_to_search_text_throughput", megabytes / (ours / 1e3), "MB/s");

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) return;
    const QString output = dir.filePath(QStringLiteral("python.txt"));
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(kPythonSteps), input, output});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) return;
    const double theirs = process.readAllStandardOutput().trimmed().toDouble();
    bench::figure("python_re_same_steps_16mib_ms", theirs, "ms");
    bench::figure("python_re_same_steps_throughput", megabytes / (theirs / 1e3), "MB/s");
    QFile result(output);
    const bool same = result.open(QIODevice::ReadOnly) && QString::fromUtf8(result.readAll()) == text;
    bench::figure("html_to_search_text_equals_python", same ? 1 : 0, "bool");
}

const editor::LoadedPlugin* load_reader(editor::PluginManager& manager, const QTemporaryDir& dir,
                                        const QString& name) {
    const QString staged = dir.filePath(name);
    if (!QFile::copy(QStringLiteral(ZUN_BENCH_RICH_READER), staged)) return nullptr;
    QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
    return manager.load_one(QFile::encodeName(staged).toStdString());
}

// One search of the folder; the median of `rounds` runs of each extractor,
// run in turns so that load on the machine falls on both alike.
void journal_figures(const QTemporaryDir& dir) {
    editor::PluginManager manager;
    if (load_reader(manager, dir, QStringLiteral("journal_reader.so")) == nullptr) return;
    const QString folder = dir.filePath(QStringLiteral("documents"));
    QDir().mkpath(folder);
    for (int i = 0; i < 1000; ++i) {
        QFile doc(folder + QStringLiteral("/документ %1.zrt").arg(i));
        if (!doc.open(QIODevice::WriteOnly)) return;
        QByteArray body;
        for (int line = 0; line < 40; ++line) {
            body += "Строка " + QByteArray::number(line) + " of document " + QByteArray::number(i) +
                    (line == 17 ? " needle 中文 " : " text שלום ") + "\n";
        }
        doc.write(body);
    }
    zun_app::ExtractionJournal journal(dir.filePath(QStringLiteral("journal")));
    zun_app::ExtractionJournal none{QString()};
    const editor::TextExtractor with_journal = zun_app::make_rich_text_extractor(manager, journal);
    const editor::TextExtractor without = zun_app::make_rich_text_extractor(manager, none);

    editor::FileSearchOptions options;
    const std::filesystem::path root = QFile::encodeName(folder).toStdString();
    auto search = [&](const editor::TextExtractor& extractor, size_t* found) {
        size_t files = 0;
        bench::Stopwatch watch;
        editor::file_search(
            root, "needle", options, [&](editor::FileSearchResult) { ++files; }, {}, &extractor);
        *found = files;
        return watch.ms();
    };
    std::vector<double> on, off;
    size_t found_on = 0, found_off = 0;
    for (int round = 0; round < 21; ++round) {
        off.push_back(search(without, &found_off));
        on.push_back(search(with_journal, &found_on));
    }
    const double with_ms = bench::median(on);
    const double without_ms = bench::median(off);
    bench::figure("search_1000_rich_documents_without_journal_ms", without_ms, "ms");
    bench::figure("search_1000_rich_documents_with_journal_ms", with_ms, "ms");
    bench::figure("extraction_journal_overhead", (with_ms / without_ms - 1.0) * 100.0, "%");
    bench::figure("search_1000_rich_documents_files_found", double(found_on == found_off ? found_on : 0), "files");
}

// A thread holds the plug-in's turn; another waits for it and is told to
// stop; how long until it gives up.
void cancel_figure(const QTemporaryDir& dir) {
    editor::PluginManager manager;
    const editor::LoadedPlugin* reader = load_reader(manager, dir, QStringLiteral("cancel_reader.so"));
    if (reader == nullptr) return;
    zun_app::ExtractionJournal none{QString()};
    const editor::TextExtractor extractor = zun_app::make_rich_text_extractor(manager, none);
    std::vector<double> delays;
    for (int i = 0; i < 20; ++i) {
        const zun_app::PluginCallGuard held(*reader, zun_app::PluginCaller::Background);
        std::atomic<bool> stop{false};
        std::atomic<int> asked{0};
        auto waiting = std::async(std::launch::async, [&] {
            return extractor.extract("/x/waiting.zrt", "text", [&] {
                ++asked;
                return stop.load();
            });
        });
        while (asked.load() == 0) std::this_thread::yield();
        // Told at a random point of its 25 ms wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + (i * 7) % 20));
        bench::Stopwatch watch;
        stop = true;
        waiting.wait();
        delays.push_back(watch.ms());
    }
    bench::figure("extract_cancel_while_turn_busy_median_ms", bench::median(delays), "ms");
    bench::figure("extract_cancel_while_turn_busy_max_ms", *std::max_element(delays.begin(), delays.end()), "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    html_figures(dir);
    journal_figures(dir);
    cancel_figure(dir);
    return 0;
}
