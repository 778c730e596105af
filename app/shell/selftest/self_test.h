// The built-in self-test: started with "--self-test" and a report path, the
// program checks its own installation against a normal main window (the
// native and web plug-ins are loaded, the samples open in the right kind of
// tab, a windows-1251 file is recognised, the Markdown preview renders a
// diagram to PDF), writes a JSON report and ends with 0 when every check
// passed, 1 otherwise.
//
// The profile of a run is thrown away: settings, the standard locations and
// the home folder point into a temporary folder, so the user's own files are
// neither read nor written.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zun_app {
class MainWindow;
}

namespace zun_app::self_test {

// One result: status 0 passed, 1 failed, 2 skipped.
struct Check {
    QString name;
    int status = 1;
    QString detail;
};

inline constexpr int kWatchdogMs = 120000;
inline constexpr char kReportVersion[] = "1.4.3";

// True when an argument after the program name is "--self-test" or starts
// with "--self-test=".
bool self_test_requested(const QStringList& arguments);
// The text after "--self-test=", or the argument after a bare
// "--self-test"; empty when there is none.
QString report_path_from_args(const QStringList& arguments);
// The report's folder as written, its file name without the last suffix and
// ".log": out/r.json gives out/r.log. The path is used as given.
QString log_path_for(const QString& report_path);

// Sets up the throw-away profile: a temporary folder (made once, removed at
// exit) that holds the INI settings of both scopes, the XDG configuration,
// data, cache and state folders and the home folder, with the standard
// locations in test mode. False when the folder cannot be made; then nothing
// changed. Call before anything reads settings or standard locations.
bool isolate_profile();
// Whether this process runs the self-test (isolate_profile succeeded).
bool active();
// Sends standard error, unbuffered, to `log_path` (truncated), making its
// folder first. When the log cannot be opened standard error stays as it is.
void redirect_stderr(const QString& log_path);

// The ABI plug-ins this build installs, by file name without suffix.
QStringList expected_native_plugins();
// Every expected name, in order, that no plug-in file's name (without its
// last suffix) matches, ignoring letter case.
QStringList missing_plugins(const QStringList& expected, const QStringList& plugin_paths);
// The report: "checks" (name, status "ok", "skipped" or "fail", detail in
// run order), "ok" (at least one check and none failed) and "version".
QJsonObject make_report(const QString& version, const QList<Check>& checks);

}  // namespace zun_app::self_test

namespace zun_app {

class SelfTestRunner {
public:
    using Check = self_test::Check;

    // Runs every check against `window` under the watchdog and writes the
    // report; 0 when the report says "ok", else 1. Called before the
    // application's event loop runs; events are processed inside the checks.
    static int run(MainWindow& window, const QString& report_path);

    static Check check_native_plugins();
    static Check check_web_plugins(const MainWindow& window);
    // Opens `path` through the window's open road; passes when the current
    // tab then shows that file as a T (EditorWidget, CsvTableWidget or
    // PdfViewerWidget).
    template <class T>
    static Check check_open_as(MainWindow& window, const QString& name, const QString& path);
    static Check check_cp1251(MainWindow& window, const QString& path);
    static Check check_render(MainWindow& window, const QString& fixtures_folder);

    // Test programs only: a shorter watchdog, a check run after the plug-in
    // checks, and the resource folder the samples are unpacked from.
    struct TestHooks {
        int watchdog_ms = self_test::kWatchdogMs;
        std::function<Check()> extra_check;
        QString samples = QStringLiteral(":/selftest/");
    };
    static void set_test_hooks(TestHooks hooks);
};

}  // namespace zun_app
