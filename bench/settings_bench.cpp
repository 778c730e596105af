// Reading and writing the settings store: every read constructs a fresh
// QSettings, so a read must stay cheap (target: under 100 us).
// Links: zun_app_settings_themes
#include <QSettings>

#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/settings/settings_store.h"
#include "bench_support.h"
#include "qt_bench_app.h"

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    zun_app::SettingsStore& store = zun_app::SettingsStore::instance();
    // A profile of realistic size: every catalogued key stored once.
    {
        QSettings settings;
        const auto defaults = store.defaults();
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) settings.setValue(it.key(), it.value());
        for (int i = 0; i < 200; ++i) settings.setValue(QStringLiteral("session/tab%1").arg(i), QStringLiteral("/x/%1").arg(i));
    }

    const auto per_call_us = [](int n, auto&& body) {
        bench::Stopwatch watch;
        for (int i = 0; i < n; ++i) body(i);
        return watch.us() / n;
    };

    volatile int sink = 0;
    constexpr int kReads = 20000;
    bench::figure("settings_read_stored_us",
                  per_call_us(kReads, [&](int) { sink = sink + store.value("settings/indent/width").toInt(); }), "us");
    QSettings().remove("settings/editor/caretWidth");
    bench::figure("settings_read_default_us",
                  per_call_us(kReads, [&](int) { sink = sink + store.value("settings/editor/caretWidth").toInt(); }),
                  "us");
    const zun_app::EditorSettings& editor = zun_app::EditorSettings::instance();
    bench::figure("editor_settings_whitespace_mode_us",
                  per_call_us(kReads, [&](int) { sink = sink + int(editor.whitespaceMode()); }), "us");
    bench::figure("font_manager_editor_font_us", per_call_us(2000, [&](int) {
                      sink = sink + zun_app::FontManager::instance().editorFont().pointSize();
                  }),
                  "us");
    bench::figure("settings_write_changed_us",
                  per_call_us(500, [&](int i) { store.setValue("settings/reading/zoomPct", 100 + i % 2); }), "us");
    bench::figure("settings_write_unchanged_us",
                  per_call_us(kReads, [&](int) { store.setValue("settings/reading/pageWidth", 680); }), "us");
    return sink == -1;
}
