// Theme switching and theme-document reading. A switch rebuilds the palette
// and the style sheet and re-styles every tracked window, so it runs only on
// a real change; with five windows it should stay well under 100 ms.
// Links: zun_app_settings_themes
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "app/settings_themes/themes/theme_document.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/ui_theme_document.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

std::unique_ptr<QMainWindow> make_window() {
    auto window = std::make_unique<QMainWindow>();
    window->menuBar()->addMenu("File")->addAction("Open");
    window->statusBar()->showMessage("ready");
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* tabs = new QTabBar;
    for (int i = 0; i < 8; ++i) tabs->addTab(QStringLiteral("file%1.txt").arg(i));
    layout->addWidget(tabs);
    layout->addWidget(new QLineEdit);
    auto* text = new QPlainTextEdit;
    text->setPlainText(QString("line\n").repeated(500));
    layout->addWidget(text);
    window->setCentralWidget(central);
    window->resize(800, 600);
    window->show();
    return window;
}

QByteArray plugin_document() {
    QJsonArray schemes;
    for (const char* id : {"dark", "light"}) {
        QJsonObject scheme{{"id", id}, {"palette", QJsonObject{{"ink", "#404850"}, {"sea", "rgba(20,80,160,0.2)"}}}};
        for (const zun_app::TokenColorField& field : zun_app::required_color_fields())
            scheme.insert(QLatin1String(field.key), "{palette.ink}");
        scheme.insert("sel", "{palette.sea}");
        scheme.insert("accentDim", "{sel}");
        schemes.append(scheme);
    }
    return QJsonDocument(QJsonObject{{"id", "sea"}, {"name", "Sea"}, {"base", "graphite"}, {"schemes", schemes}})
        .toJson();
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    zun_app::ThemeManager& manager = zun_app::ThemeManager::instance();
    manager.initFromSettings();

    std::vector<std::unique_ptr<QMainWindow>> windows;
    for (int i = 0; i < 5; ++i) windows.push_back(make_window());
    QApplication::processEvents();

    constexpr int kSwitches = 20;
    bench::Stopwatch watch;
    for (int i = 0; i < kSwitches; ++i) {
        manager.setScheme(manager.schemeId() == "dark" ? "light" : "dark");
        QApplication::processEvents();
    }
    bench::figure("theme_switch_5_windows_ms", watch.ms() / kSwitches, "ms");

    watch.restart();
    for (int i = 0; i < 1000; ++i) manager.setScheme(manager.schemeId());  // unchanged: no work
    bench::figure("theme_unchanged_setter_us", watch.us() / 1000, "us");

    QFile file(QString::fromLatin1(zun_app::kSlateThemeResource));
    file.open(QIODevice::ReadOnly);
    const QByteArray slate = file.readAll();
    volatile int sink = 0;
    constexpr int kParses = 2000;
    watch.restart();
    for (int i = 0; i < kParses; ++i)
        sink = sink + zun_app::parse_theme_tokens(slate, zun_app::ThemeMode::Dark, nullptr)->rowH;
    bench::figure("parse_theme_tokens_us", watch.us() / kParses, "us");

    const QByteArray document = plugin_document();
    watch.restart();
    for (int i = 0; i < kParses; ++i)
        sink = sink + int(zun_app::parse_theme_document(document, nullptr)->schemes.size());
    bench::figure("parse_theme_document_us", watch.us() / kParses, "us");
    return sink == -1;
}
