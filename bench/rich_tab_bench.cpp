// The rich-document tab over a 10 MB book of 400 HTML chapters, read and
// written by the book fixture plug-in (a real module), the tab shown at
// 1000 x 800 on the offscreen platform:
// - the first screen: load_file and one synchronous paint of the sheet;
// - the largest event-loop gap while chapters arrive, seen by a 10 ms timer;
// - the whole load against one QTextDocument::setHtml of the same HTML on a
//   shown QTextEdit of the same size, in the same run; the same for a 10 MB
//   document without chapters (one turn);
// - 200 keys typed at the start, the middle and the end, each with the
//   events it causes and one paint, beside a bare QTextEdit holding the
//   same HTML;
// - saving the document, and the serializer's, the plug-in's and the
//   write's shares of it.
// Links: zun_app_format_views
#include <dlfcn.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/save_pipeline/rich_document_serializer.h"
#include "bench_support.h"
#include "editor/io/atomic_file_writer.h"
#include "editor/plugins/loaded_plugin.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kChapters = 400;
constexpr size_t kBookBytes = size_t{10} << 20;
constexpr int kKeys = 200;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void put_record(std::string& out, char tag, const std::string& payload) {
    out.push_back(tag);
    const uint32_t size = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    out += payload;
}

// The book as HTML chapters in several scripts, and as the fixture's script
// (with chapter marks, or as one body).
struct Book {
    std::string html;
    std::string chaptered;
    std::string whole;
};

Book make_book() {
    static const char* const kSentences[] = {
        "Жили-были старик со старухой у самого синего моря. ",
        "The quick brown fox jumps over the lazy dog, and then <b>again</b>. ",
        "彼は静かに窓の外を見つめていた。",
        "Он <i>долго</i> смотрел на волны и молчал. ",
        "שלום עולם, numbers 12 345 and <span style='color:#663399'>colours</span>. ",
    };
    Book book;
    const size_t per_chapter = kBookBytes / kChapters;
    int k = 0;
    for (int c = 0; c < kChapters; ++c) {
        std::string chapter = "<h2>Глава " + std::to_string(c + 1) + "</h2>";
        while (chapter.size() + 200 < per_chapter) {
            chapter += "<p>";
            for (int s = 0; s < 4; ++s) chapter += kSentences[k++ % 5];
            chapter += "</p>";
        }
        put_record(book.chaptered, 'c', "\1Глава " + std::to_string(c + 1));
        put_record(book.chaptered, 't', chapter);
        book.html += chapter;
    }
    put_record(book.whole, 't', book.html);
    return book;
}

// The tab's paper, shown, with everything pending painted.
zun_app::PaperTextEdit* paper_of(zun_app::RichEditorWidget& tab) { return tab.findChild<zun_app::PaperTextEdit*>(); }

std::unique_ptr<zun_app::RichEditorWidget> shown_tab(const zun_app::PluginRichCodec& codec,
                                                     editor::PluginManager& plugins) {
    auto tab = std::make_unique<zun_app::RichEditorWidget>(&codec, plugins);
    tab->resize(1000, 800);
    tab->show();
    QCoreApplication::processEvents();
    return tab;
}

struct Load {
    double first_screen_ms = 0;
    double total_ms = 0;
    double max_gap_ms = 0;
};

Load load(zun_app::RichEditorWidget& tab, const fs::path& file) {
    Load result;
    QElapsedTimer probe_clock;
    double last_tick = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = probe_clock.nsecsElapsed() / 1e6;
        result.max_gap_ms = std::max(result.max_gap_ms, now - last_tick);
        last_tick = now;
    });
    bench::Stopwatch clock;
    if (!tab.load_file(file)) return result;
    paper_of(tab)->viewport()->repaint();
    result.first_screen_ms = clock.ms();
    probe_clock.start();
    probe.start();
    bench::pump_until([&] { return !tab.loading(); }, 600000);
    result.total_ms = clock.ms();
    probe.stop();
    return result;
}

double set_html_ms(const QString& html) {
    QTextEdit bare;
    bare.resize(1000, 800);
    bare.show();
    QCoreApplication::processEvents();
    bench::Stopwatch clock;
    bare.document()->setUndoRedoEnabled(false);
    bare.setHtml(html);
    bare.viewport()->repaint();
    return clock.ms();
}

// Per-key times of `keys` letters typed at `position` of `edit`: the key,
// the events it leaves (timers that are due run too), and one paint.
std::vector<double> type_keys(QTextEdit& edit, int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    QCoreApplication::processEvents();
    edit.viewport()->repaint();
    std::vector<double> times;
    for (int i = 0; i < kKeys; ++i) {
        const QString text(QChar(i % 7 == 6 ? u' ' : static_cast<char16_t>(u'а' + i % 26)));
        bench::Stopwatch clock;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit.viewport(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit.viewport(), &release);
        QCoreApplication::processEvents();
        edit.viewport()->repaint();
        times.push_back(clock.ms());
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
#ifndef ZUN_RICH_BOOK_PLUGIN
    std::fprintf(stderr, "rich_tab_bench: built without the book fixture plug-in (tests off)\n");
    return 0;
#else
    const fs::path dir = bench::data_dir() / "rich-tab";
    fs::create_directories(dir / "plugins");
    const fs::path module = dir / "plugins" / "rich_book_epub_plugin.so";
    fs::copy_file(ZUN_RICH_BOOK_PLUGIN, module, fs::copy_options::overwrite_existing);
    fs::permissions(module, fs::perms(0644));
    editor::PluginManager plugins;
    const editor::LoadedPlugin* plugin = plugins.load_one(module);
    if (plugin == nullptr) {
        std::fprintf(stderr, "rich_tab_bench: the book fixture did not load\n");
        return 1;
    }
    const zun_app::PluginRichCodec codec(plugin, QStringLiteral("epub"));

    const Book book = make_book();
    const fs::path chaptered = dir / "book-400.epub";
    const fs::path whole = dir / "book-whole.epub";
    write_file(chaptered, book.chaptered);
    write_file(whole, book.whole);
    const QString html = QString::fromStdString(book.html);

    // Loads, three rounds each beside setHtml of the same HTML; medians.
    std::vector<double> first_screens, totals, gaps, set_htmls, whole_loads, whole_set_htmls;
    std::unique_ptr<zun_app::RichEditorWidget> tab;
    for (int round = 0; round < 3; ++round) {
        tab = shown_tab(codec, plugins);
        const Load chapters = load(*tab, chaptered);
        first_screens.push_back(chapters.first_screen_ms);
        totals.push_back(chapters.total_ms);
        gaps.push_back(chapters.max_gap_ms);
        set_htmls.push_back(set_html_ms(html));

        auto one_turn = shown_tab(codec, plugins);
        whole_loads.push_back(load(*one_turn, whole).total_ms);
        whole_set_htmls.push_back(set_html_ms(html));
    }
    bench::figure("rich_tab_first_screen", bench::median(first_screens), "ms");
    bench::figure("rich_tab_max_loop_gap_while_loading", *std::max_element(gaps.begin(), gaps.end()), "ms");
    bench::figure("rich_tab_book_load_total", bench::median(totals), "ms");
    bench::figure("rich_tab_sethtml_same_html", bench::median(set_htmls), "ms");
    bench::figure("rich_tab_book_load_vs_sethtml", bench::median(totals) / bench::median(set_htmls), "x");
    bench::figure("rich_tab_whole_load_total", bench::median(whole_loads), "ms");
    bench::figure("rich_tab_whole_load_vs_sethtml", bench::median(whole_loads) / bench::median(whole_set_htmls), "x");

    // Typing into the assembled book and into a bare QTextEdit with the same
    // HTML.
    zun_app::PaperTextEdit* paper = paper_of(*tab);
    QTextEdit bare;
    bare.resize(1000, 800);
    bare.show();
    bare.setHtml(html);
    QCoreApplication::processEvents();
    const struct {
        const char* where;
        double share;
    } places[] = {{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}};
    for (const auto& place : places) {
        const auto at = [&](QTextEdit& edit) {
            const int last = edit.document()->characterCount() - 1;
            return std::clamp(static_cast<int>(last * place.share), 0, last);
        };
        const std::vector<double> tab_keys = type_keys(*paper, at(*paper));
        const std::vector<double> bare_keys = type_keys(bare, at(bare));
        const std::string name = std::string("rich_tab_key_") + place.where;
        bench::figure((name + "_p95").c_str(), bench::p95(tab_keys), "ms");
        bench::figure((name + "_mean").c_str(), bench::mean(tab_keys), "ms");
        bench::figure((name + "_max").c_str(), *std::max_element(tab_keys.begin(), tab_keys.end()), "ms");
        bench::figure((std::string("bare_textedit_key_") + place.where + "_mean").c_str(), bench::mean(bare_keys), "ms");
        bench::figure((name + "_mean_vs_bare").c_str(), bench::mean(tab_keys) / bench::mean(bare_keys), "x");
    }

    // Saving, and its parts apart.
    std::vector<double> saves, serializers, writers, writes;
    for (int round = 0; round < 3; ++round) {
        paper->moveCursor(QTextCursor::Start);
        paper->insertPlainText(QStringLiteral("правка "));
        bench::Stopwatch clock;
        if (!tab->save()) {
            std::fprintf(stderr, "rich_tab_bench: the save failed\n");
            return 1;
        }
        saves.push_back(clock.ms());

        clock.restart();
        const zun_app::RichDocumentSerializer serializer(*tab->document(), "epub");
        serializers.push_back(clock.ms());
        EditorBuffer out{};
        clock.restart();
        plugin->info->rich_write(&serializer.doc(), &out);
        writers.push_back(clock.ms());
        clock.restart();
        editor::AtomicFileWriter writer;
        const bool written = writer.open(dir / "parts.epub") &&
                             writer.write(std::string_view(reinterpret_cast<const char*>(out.data), out.size)) &&
                             writer.commit();
        writes.push_back(clock.ms());
        if (out.free != nullptr) out.free(&out);
        if (!written) return 1;
    }
    bench::figure("rich_tab_save_10mb", bench::median(saves), "ms");
    bench::figure("rich_tab_save_serializer", bench::median(serializers), "ms");
    bench::figure("rich_tab_save_plugin_write", bench::median(writers), "ms");
    bench::figure("rich_tab_save_file_write", bench::median(writes), "ms");
    return 0;
#endif
}
