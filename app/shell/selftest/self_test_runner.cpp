// The self-test's run: the watchdog, the checks in their fixed order, the
// samples unpacked from the resources, and the report.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/shell/selftest/self_test.h"

namespace zun_app {

namespace {

using self_test::Check;

const char* const kSamples[] = {"sample.md", "sample.csv", "cp1251.txt", "sample.pdf"};

SelfTestRunner::TestHooks& hooks() {
    static SelfTestRunner::TestHooks installed;
    return installed;
}

// Made on first use, removed at process exit.
QTemporaryDir& fixtures_folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zun-self-test-samples-XXXXXX"));
    return folder;
}

// Copies every sample into the fixtures folder, owner-read and owner-write;
// stops at the first copy that fails.
bool unpack_samples(const QString& from) {
    const QTemporaryDir& folder = fixtures_folder();
    if (!folder.isValid()) return false;
    for (const char* name : kSamples) {
        const QString target = folder.path() + u'/' + QLatin1String(name);
        QFile::remove(target);
        if (!QFile::copy(from + QLatin1String(name), target)) return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

bool write_report(const QString& report_path, const QList<Check>& checks) {
    QDir().mkpath(QFileInfo(report_path).absolutePath());
    QSaveFile file(report_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QJsonObject report = self_test::make_report(QLatin1String(self_test::kReportVersion), checks);
    file.write(QJsonDocument(report).toJson(QJsonDocument::Indented));
    return file.commit();
}

// One line per check in the log, with the time it took.
void log_check(const Check& check, qint64 elapsed_ms) {
    const char* status = check.status == 0 ? "ok" : check.status == 2 ? "skipped" : "fail";
    std::fprintf(stderr, "[INFO][self-test] %s: %s in %lld ms%s%s\n", check.name.toUtf8().constData(), status,
                 static_cast<long long>(elapsed_ms), check.detail.isEmpty() ? "" : " - ",
                 check.detail.toUtf8().constData());
}

}  // namespace

void SelfTestRunner::set_test_hooks(TestHooks installed) { hooks() = std::move(installed); }

int SelfTestRunner::run(MainWindow& window, const QString& report_path) {
    QList<Check> checks;
    const auto record = [&checks](const auto& make_check) {
        QElapsedTimer clock;
        clock.start();
        Check check = make_check();
        log_check(check, clock.elapsed());
        checks.append(std::move(check));
    };

    // Fires only while events are processed; it ends the process at once,
    // with no destructors and no return to the caller.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(hooks().watchdog_ms);
    QObject::connect(&watchdog, &QTimer::timeout, [&checks, &report_path] {
        const QString after = checks.isEmpty() ? QString() : QStringLiteral(", after ") + checks.last().name;
        checks.append({QStringLiteral("timeout"), 1,
                       QStringLiteral("self-test did not finish in %1 s%2").arg(hooks().watchdog_ms / 1000).arg(after)});
        log_check(checks.last(), hooks().watchdog_ms);
        if (!write_report(report_path, checks)) {
            std::fprintf(stderr, "[ERROR][self-test] cannot write %s\n", report_path.toLocal8Bit().constData());
        }
        std::fflush(stderr);
        std::_Exit(1);
    });
    watchdog.start();

    record([] { return check_native_plugins(); });
    record([&window] { return check_web_plugins(window); });
    if (hooks().extra_check) record(hooks().extra_check);

    if (!unpack_samples(hooks().samples)) {
        checks.append({QStringLiteral("fixtures"), 1, QStringLiteral("could not unpack :/selftest")});
        log_check(checks.last(), 0);
    } else {
        const QString folder = fixtures_folder().path();
        record([&] { return check_open_as<EditorWidget>(window, QStringLiteral("open-md"), folder + "/sample.md"); });
        record([&] {
            return check_open_as<CsvTableWidget>(window, QStringLiteral("open-csv"), folder + "/sample.csv");
        });
        record([&] { return check_cp1251(window, folder + "/cp1251.txt"); });
        record([&] {
            return check_open_as<PdfViewerWidget>(window, QStringLiteral("open-pdf"), folder + "/sample.pdf");
        });
        record([&] { return check_render(window, folder); });
    }

    watchdog.stop();
    if (!write_report(report_path, checks)) {
        std::fprintf(stderr, "[ERROR][self-test] cannot write %s\n", report_path.toLocal8Bit().constData());
        return 1;
    }
    return self_test::make_report(QLatin1String(self_test::kReportVersion), checks).value("ok").toBool() ? 0 : 1;
}

}  // namespace zun_app
