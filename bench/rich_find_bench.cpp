// Find, replace and recovery captures of the rich-document tab, over
// documents of the line-document fixture plug-in (a real module whose
// recovery channel writes line patches), the tab shown at 1000 x 800 on the
// offscreen platform:
// - a 10 MB document holding one word 159,200 times: the first refresh of the
//   match list (it stops at the cap), and 200 keys typed with the find bar
//   open, each with the events it causes and one paint;
// - Replace All of 10,000 matches, and the undo steps it leaves;
// - a recovery capture (the serializer and the plug-in's diff) after one
//   edit, on a 1 MB and on the 10 MB document.
// Links: zun_app_format_views
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/editor_tab/find/find_bar.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "bench_support.h"
#include "editor/plugins/loaded_plugin.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOccurrences = 159200;
constexpr int kKeys = 200;

// `lines` lines of about 66 bytes in several scripts, each holding "zunword"
// once.
std::string document_of(int lines) {
    static const char* const kFillers[] = {
        "Жили-были старик со старухой ",
        "the quick brown fox jumps over the lazy dog ",
        "彼は静かに窓の外を見つめていた ",
        "שלום עולם and a few more words ",
    };
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 68);
    for (int i = 0; i < lines; ++i) {
        std::string line = kFillers[i % 4];
        line += "zunword ";
        while (line.size() < 64) line += "filler ";
        text += line + "\n";
    }
    return text;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::unique_ptr<zun_app::RichEditorWidget> open_tab(const zun_app::PluginRichCodec& codec,
                                                    editor::PluginManager& plugins, const fs::path& file) {
    auto tab = std::make_unique<zun_app::RichEditorWidget>(&codec, plugins);
    tab->resize(1000, 800);
    tab->show();
    QCoreApplication::processEvents();
    if (!tab->load_file(file)) return nullptr;
    while (tab->loading()) QCoreApplication::processEvents();
    return tab;
}

void set_needle(zun_app::RichEditorWidget& tab, const QString& needle, const char* role) {
    for (QLineEdit* field : tab.find_bar()->findChildren<QLineEdit*>()) {
        if (field->property("role").toString() == QLatin1String(role)) field->setText(needle);
    }
}

// Per-key times of kKeys letters typed at the caret: the key, the events it
// leaves, and one paint.
std::vector<double> type_keys(zun_app::PaperTextEdit& paper) {
    std::vector<double> times;
    for (int i = 0; i < kKeys; ++i) {
        const QString text(QChar(i % 7 == 6 ? u' ' : static_cast<char16_t>(u'а' + i % 26)));
        bench::Stopwatch key;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(paper.viewport(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(paper.viewport(), &release);
        QCoreApplication::processEvents();
        paper.viewport()->repaint();
        times.push_back(key.ms());
    }
    return times;
}

// One typed letter at the caret of the paper, then the time of a capture.
double capture_ms(zun_app::RichEditorWidget& tab) {
    zun_app::PaperTextEdit* paper = tab.findChild<zun_app::PaperTextEdit*>();
    QTextCursor cursor(tab.document()->findBlockByNumber(tab.document()->blockCount() / 2));
    paper->setTextCursor(cursor);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"));
    QApplication::sendEvent(paper->viewport(), &press);
    QCoreApplication::processEvents();
    bench::Stopwatch clock;
    const zun_app::RecoveryCapture capture = tab.capture_recovery();
    const double ms = clock.ms();
    if (capture.status != zun_app::RecoveryCapture::kReady) std::fprintf(stderr, "capture not ready\n");
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
#ifndef ZUN_RICH_LINES_PLUGIN
    std::fprintf(stderr, "rich_find_bench: built without the line-document fixture plug-in (tests off)\n");
    return 0;
#else
    const fs::path dir = bench::data_dir() / "rich-find";
    fs::create_directories(dir / "plugins");
    const fs::path module = dir / "plugins" / "rich_lines_plugin.so";
    fs::copy_file(ZUN_RICH_LINES_PLUGIN, module, fs::copy_options::overwrite_existing);
    fs::permissions(module, fs::perms(0644));
    editor::PluginManager plugins;
    const editor::LoadedPlugin* plugin = plugins.load_one(module);
    if (plugin == nullptr) {
        std::fprintf(stderr, "rich_find_bench: the fixture plug-in did not load\n");
        return 1;
    }
    const zun_app::PluginRichCodec codec(plugin, QStringLiteral("lines"));

    const fs::path big = dir / "big.lines";
    write_file(big, document_of(kOccurrences));
    bench::figure("rich_find_document_size", static_cast<double>(fs::file_size(big)) / (1 << 20), "MiB");
    {
        auto tab = open_tab(codec, plugins, big);
        if (tab == nullptr) return 1;
        zun_app::PaperTextEdit* paper = tab->findChild<zun_app::PaperTextEdit*>();
        paper->setFocus();
        paper->setTextCursor(QTextCursor(tab->document()->findBlockByNumber(kOccurrences / 2)));
        paper->ensureCursorVisible();
        QCoreApplication::processEvents();
        const std::vector<double> closed = type_keys(*paper);
        bench::figure("rich_find_bar_closed_key_p95", bench::p95(closed), "ms");
        bench::figure("rich_find_bar_closed_key_mean", bench::mean(closed), "ms");
        tab->show_find();
        bench::Stopwatch clock;
        set_needle(*tab, QStringLiteral("zunword"), "find");
        bench::figure("rich_find_first_refresh_to_cap", clock.ms(), "ms");
        bench::figure("rich_find_matches_listed", static_cast<double>(tab->matches().size()), "matches");

        paper->setFocus();
        const std::vector<double> times = type_keys(*paper);
        bench::figure("rich_find_bar_open_key_p95", bench::p95(times), "ms");
        bench::figure("rich_find_bar_open_key_mean", bench::mean(times), "ms");
        bench::figure("rich_find_bar_open_key_max", *std::max_element(times.begin(), times.end()), "ms");
        // The refresh once typing pauses.
        bench::Stopwatch pause;
        tab->rich_refresh_matches();
        bench::figure("rich_find_refresh_after_typing", pause.ms(), "ms");

        bench::figure("rich_capture_10mb", capture_ms(*tab), "ms");
    }
    {
        const fs::path small = dir / "one-mb.lines";
        write_file(small, document_of(16000));
        auto tab = open_tab(codec, plugins, small);
        if (tab == nullptr) return 1;
        bench::figure("rich_capture_1mb", capture_ms(*tab), "ms");
    }
    {
        const fs::path ten_thousand = dir / "ten-thousand.lines";
        write_file(ten_thousand, document_of(10000));
        auto tab = open_tab(codec, plugins, ten_thousand);
        if (tab == nullptr) return 1;
        tab->show_replace();
        set_needle(*tab, QStringLiteral("zunword"), "find");
        set_needle(*tab, QStringLiteral("словечко"), "replace");
        const QString before = tab->document()->toPlainText();
        bench::figure("rich_replace_all_matches", static_cast<double>(tab->matches().size()), "matches");
        bench::Stopwatch clock;
        tab->rich_replace_all();
        bench::figure("rich_replace_all_10000", clock.ms(), "ms");
        tab->undo();
        bench::figure("rich_replace_all_one_undo_restores", tab->document()->toPlainText() == before ? 1 : 0, "bool");
    }
    return 0;
#endif
}
