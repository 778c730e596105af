// A text view in a real top-level window, for screenshot tests on an X
// server. It writes a small generated file, loads it into a document, shows
// the view frameless at a fixed place and size, and once the frame has
// settled writes the metrics a test needs to find the text on screen:
//
//   text_view_window --metrics <file> [--text <file>] [--timeout-ms <n>] [--long-line 1]
//
// With --long-line the file is one ruler line of 50,000 characters, shown
// unwrapped; the caret goes to its end and "WWWW" is typed there.
//
// The metrics file ("key=value" lines, written whole through a rename) gives
// the viewport's place on screen, the view's metrics and colours, and one
// "row.<k>" line per fully visible visual row. The program stays up until it
// is killed or the timeout passes. Exit code 77: the font is not installed.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QObject>
#include <QPalette>
#include <QSaveFile>
#include <QScrollBar>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_tokens.h"
#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "editor/document/document.h"

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kFontPixelSize = 14;
// How long the frame must stay unchanged (no paint, same row count) before
// the metrics are written.
constexpr int kSettleMs = 300;

struct Options {
    QString metrics_path;
    QString text_path;
    int timeout_ms = 20000;
    bool long_line = false;
};

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* key = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(key, "--metrics") == 0) {
            options.metrics_path = value;
        } else if (std::strcmp(key, "--text") == 0) {
            options.text_path = value;
        } else if (std::strcmp(key, "--timeout-ms") == 0) {
            options.timeout_ms = value.toInt();
        } else if (std::strcmp(key, "--long-line") == 0) {
            options.long_line = value == QStringLiteral("1");
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.metrics_path.isEmpty()) return std::nullopt;
    return options;
}

// Counts the paints of one widget and remembers when the last one ended.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* target) { target->installEventFilter(this); }
    int paints = 0;
    QElapsedTimer since_last;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            since_last.start();
        }
        return false;
    }
};

// Twelve numbered lines: short ones, longer ones, and every fourth from line
// 2 a long word that wraps over several rows. No letter reaches below the
// baseline, so the part of a row under the baseline holds no text pixels.
std::string window_text() {
    std::string word;
    for (int i = 0; i < 24; ++i) word += "marathon";
    std::string text;
    for (int i = 0; i < 12; ++i) {
        std::string line = "line " + std::to_string(i);
        switch (i % 4) {
        case 1: line += " short"; break;
        case 2: line += ' ' + word; break;
        case 3: line += " the other rows hold a little more text in each row"; break;
        default: break;
        }
        text += line + '\n';
    }
    return text;
}

QString hex(const QColor& color) { return color.name(QColor::HexRgb); }

// The rows the layout manager gives once every line is counted.
uint32_t expected_rows(const editor::layout::LayoutManager& layout, uint32_t lines) {
    uint32_t rows = 0;
    for (uint32_t line = 0; line < lines; ++line) rows += static_cast<uint32_t>(layout.layout_of(line).lines.size());
    return rows;
}

// One "row.<k>" value: line, sub_row, first (0/1), then in viewport x: the
// first ink cell [x0, x1), the last ink cell [x0, x1) and the row's end.
// Rows without a visible character are left out.
std::optional<std::string> describe_row(zun_app::TextView& view, int row) {
    const editor::layout::LayoutManager& layout = *zun_app::TextViewProbe(view).layout();
    const editor::layout::RowRef rr = layout.row_at(row);
    const std::string text = layout.line_text(rr.line);
    uint64_t first = rr.start;
    while (first < rr.end && first < text.size() && text[first] == ' ') ++first;
    uint64_t last = std::min<uint64_t>(rr.end, text.size());
    while (last > first && text[last - 1] == ' ') --last;
    if (first >= last) return std::nullopt;
    const auto x = [&](uint64_t byte) {
        return static_cast<int>(layout.x_at(rr.line, rr.sub_row, byte) + rr.indent) + view.gutter_width();
    };
    return std::to_string(rr.line) + ' ' + std::to_string(rr.sub_row) + ' ' + (rr.first ? "1" : "0") + ' ' +
           std::to_string(x(first)) + ' ' + std::to_string(x(first + 1)) + ' ' + std::to_string(x(last - 1)) + ' ' +
           std::to_string(x(last)) + ' ' + std::to_string(x(rr.end));
}

bool write_metrics(zun_app::TextView& view, const QString& path) {
    QWidget* viewport = view.viewport();
    const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
    const QPalette palette = view.palette();
    const zun_app::ThemeTokens& tokens = zun_app::ThemeManager::instance().tokens();
    std::string out;
    const auto put = [&out](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    const auto num = [](auto v) { return std::to_string(v); };
    put("viewport_x", num(origin.x()));
    put("viewport_y", num(origin.y()));
    put("viewport_width", num(viewport->width()));
    put("viewport_height", num(viewport->height()));
    put("device_pixel_ratio", num(viewport->devicePixelRatio()));
    put("row_height", num(view.row_height()));
    put("ascent", num(view.ascent()));
    put("char_width", num(view.char_width()));
    put("gutter_width", num(view.gutter_width()));
    put("number_right", num(view.gutter_width() - zun_app::TextView::kGutterRightMargin));
    put("vertical_scroll", num(view.verticalScrollBar()->value()));
    put("horizontal_scroll", num(view.horizontalScrollBar()->value()));
    put("caret_line", num(view.document()->table.line_at(view.carets().primary().head)));
    const std::optional<std::pair<int, int>> caret = view.caret_spot(view.carets().primary(), editor::FoldView());
    put("caret_row", num(caret ? caret->first - view.verticalScrollBar()->value() : -1));
    put("caret_x", num(caret ? caret->second : -1));
    put("base", hex(palette.color(QPalette::Base)).toStdString());
    put("text", hex(palette.color(QPalette::Text)).toStdString());
    put("gutter_text", hex(tokens.gutter).toStdString());
    put("font_family", QFontInfo(view.font()).family().toStdString());
    const int first_row = view.verticalScrollBar()->value();
    const int rows = std::min<int>(static_cast<int>(zun_app::TextViewProbe(view).layout()->total_rows()) - first_row,
                                   viewport->height() / std::max(1, view.row_height()));
    int listed = 0;
    for (int k = 0; k < rows; ++k) {
        const std::optional<std::string> row = describe_row(view, first_row + k);
        if (!row) continue;
        const std::string key = "row." + std::to_string(k);
        put(key.c_str(), *row);
        ++listed;
    }
    put("rows", num(listed));
    put("total_rows", num(zun_app::TextViewProbe(view).layout()->total_rows()));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(out.data(), static_cast<qint64>(out.size()));
    return file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s --metrics <file> [--text <file>] [--timeout-ms <n>]\n", argv[0]);
        return 2;
    }

    // A profile of its own: no user setting reaches the view.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary profile folder\n");
        return 2;
    }
    for (const char* sub : {"config", "data", "cache", "runtime"}) QDir(home.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/config");

    QApplication::setOrganizationName(QStringLiteral("Pellor"));
    QApplication::setApplicationName(QStringLiteral("Zun"));
    QApplication app(argc, argv);
    // Carets do not blink, so every frame of the view is the same.
    QApplication::setCursorFlashTime(0);
    // The look of the application: the default theme's palette and style.
    zun_app::ThemeManager::instance().apply();

    const QString text_path =
        options->text_path.isEmpty() ? home.path() + QStringLiteral("/window-text.txt") : options->text_path;
    {
        std::ofstream out(QFile::encodeName(text_path).toStdString(), std::ios::binary | std::ios::trunc);
        std::string text = window_text();
        if (options->long_line) {
            text.clear();
            for (int k = 0; k < 5000; ++k) text += "ruler.....";
            text += '\n';
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(text_path));
            return 2;
        }
    }

    // Nothing but text right of a line's end.
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/editor/eolMarkers"), false);
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/editor/whitespace"), QStringLiteral("none"));

    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(kFontPixelSize);
    if (!QFontInfo(font).family().contains(QStringLiteral("DejaVu Sans Mono"), Qt::CaseInsensitive)) {
        std::fprintf(stderr, "DejaVu Sans Mono is not installed (got %s)\n", qPrintable(QFontInfo(font).family()));
        return 77;
    }

    editor::Document doc;
    if (!doc.load(QFile::encodeName(text_path).toStdString())) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(text_path), doc.load_error().c_str());
        return 2;
    }

    // The editor's background work: wrapped rows are counted there.
    zun_app::BackgroundScheduler scheduler(2);
    zun_app::TextView view;
    view.set_scheduler(&scheduler);
    view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view.set_font_override(font);
    view.set_word_wrap(!options->long_line);
    view.setDocument(&doc);
    // The caret (and with it the current-line fill) goes to the last line, away
    // from the rows a test looks at first.
    view.reset_carets_to(doc.table.size());
    view.after_user_action(false);
    view.setGeometry(0, 0, kWindowWidth, kWindowHeight);
    if (options->long_line) {
        // Typed at the end of the line, shown where the caret is.
        const uint64_t end = doc.table.size() - 1;
        doc.insert(end, "WWWW", 0);
        view.reset_carets_to(end + 4);
        view.after_user_action(true);
    }
    PaintWatch watch(view.viewport());
    view.show();

    const uint32_t lines = doc.table.line_count();
    uint32_t seen_rows = 0;
    QElapsedTimer rows_stable;
    rows_stable.start();
    bool written = false;
    std::string state = "not shown";
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const editor::layout::LayoutManager* layout = zun_app::TextViewProbe(view).layout();
        if (written || !layout || !view.windowHandle() || !view.windowHandle()->isExposed()) return;
        const uint32_t rows = layout->total_rows();
        const uint32_t expected = expected_rows(*layout, lines);
        state = "rows " + std::to_string(rows) + " of " + std::to_string(expected) + ", " +
                std::to_string(watch.paints) + " paints";
        if (rows != seen_rows) {
            seen_rows = rows;
            rows_stable.start();
            return;
        }
        if (watch.paints == 0 || rows != expected) return;
        if (rows_stable.elapsed() < kSettleMs || watch.since_last.elapsed() < kSettleMs) return;
        if (!write_metrics(view, options->metrics_path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(options->metrics_path));
            QApplication::exit(2);
            return;
        }
        written = true;
    });
    poll.start();
    QTimer::singleShot(options->timeout_ms, &app, [] { QApplication::exit(0); });
    const int code = QApplication::exec();
    scheduler.drain_all();
    view.set_scheduler(nullptr);
    if (code == 0 && !written) {
        std::fprintf(stderr, "the view never settled (%s): no metrics written\n", state.c_str());
        return 1;
    }
    return code;
}
