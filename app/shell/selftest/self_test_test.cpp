// The self-test's pieces: the log path, the expected plug-ins and their
// match, the report object, the samples in the resources, and the checks
// against a window of this process that has no plug-ins loaded.
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/shell/selftest/self_test.h"
#include "app/shell/window/main_window_parts.h"
#include "app/shell/window/tab_roads_fixture.h"
#include "qt_pdf_leaks.h"

namespace zun_app {
namespace {

using self_test::Check;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

TEST(SelfTestLogPath, IsTheReportsFolderAndNameWithoutItsLastSuffix) {
    const struct {
        const char* report;
        const char* log;
    } cases[] = {
        {"out/r.json", "out/r.log"},
        {"out/report", "out/report.log"},             // no suffix
        {"out.d/report", "out.d/report.log"},         // the folder's dot is no suffix
        {"out/r.tar.json", "out/r.tar.log"},          // only the last suffix goes
        {"r.json", "./r.log"},                        // the folder as written, not made absolute
        {"/tmp/Отчёты 報告/r.json", "/tmp/Отчёты 報告/r.log"},
        {"/tmp/cafe\xcc\x81/caf\xc3\xa9.json", "/tmp/cafe\xcc\x81/caf\xc3\xa9.log"},  // no normalisation
    };
    for (const auto& c : cases) {
        const QString log = self_test::log_path_for(QString::fromUtf8(c.report));
        EXPECT_EQ(log.toUtf8().toStdString(), c.log) << c.report;
    }
}

TEST(SelfTestPlugins, AreMatchedByFileNameWithoutSuffixIgnoringCase) {
    const QStringList expected{"csv_codec", "rtf_codec", "image_codec"};
    const struct {
        QStringList paths;
        QStringList missing;
    } cases[] = {
        {{"/p/csv_codec.so", "/p/rtf_codec.so", "/p/image_codec.so"}, {}},
        {{"/p/CSV_CODEC.so", "/p/Rtf_Codec.SO", "/p/image_codec.so"}, {}},
        {{"/p/image_codec.so"}, {"csv_codec", "rtf_codec"}},  // in the expected order
        {{"/p/libcsv_codec.so", "/p/rtf_codec", "/p/image_codec.so"}, {"csv_codec"}},
        {{}, expected},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(self_test::missing_plugins(expected, c.paths), c.missing) << c.paths.join(' ').toStdString();
    }
}

TEST(SelfTestPlugins, TheExpectedListIsWhatThisBuildInstallsIntoItsPluginFolder) {
    const QStringList expected = self_test::expected_native_plugins();
    std::set<std::string> installed;
    for (const auto& entry : std::filesystem::directory_iterator(ZUN_PLUGIN_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".so") installed.insert(entry.path().stem().string());
    }
    std::set<std::string> listed;
    for (const QString& name : expected) listed.insert(name.toStdString());
    EXPECT_EQ(listed, installed);
    EXPECT_EQ(listed.size(), static_cast<size_t>(expected.size())) << "no name twice";
    for (const char* shipped : {"csv_codec", "pdf_text_codec", "clangd_bridge", "unreal_clangd_config"}) {
        EXPECT_TRUE(expected.contains(shipped)) << shipped;
    }
    for (const char* not_native : {"pagepaint", "diagram_preview", "reader_plugin", "valid_plugin"}) {
        EXPECT_FALSE(expected.contains(not_native)) << not_native;
    }
}

TEST(SelfTestReport, SaysOkOnlyForAtLeastOneCheckAndNoFailure) {
    const struct {
        QList<Check> checks;
        bool ok;
        QStringList statuses;
    } cases[] = {
        {{}, false, {}},
        {{{"a", 0, ""}, {"b", 2, "later"}}, true, {"ok", "skipped"}},
        {{{"a", 0, ""}, {"b", 1, "broken"}}, false, {"ok", "fail"}},
        {{{"a", 7, ""}}, true, {"fail"}},  // an unknown status reads "fail" but is no failure
    };
    for (const auto& c : cases) {
        const QJsonObject report = self_test::make_report("1.4.3", c.checks);
        EXPECT_EQ(report.keys(), (QStringList{"checks", "ok", "version"}));
        EXPECT_EQ(report.value("ok").toBool(), c.ok);
        EXPECT_EQ(report.value("version").toString(), "1.4.3");
        const QJsonArray checks = report.value("checks").toArray();
        ASSERT_EQ(checks.size(), c.statuses.size());
        for (qsizetype i = 0; i < checks.size(); ++i) {
            const QJsonObject check = checks[i].toObject();
            EXPECT_EQ(check.keys(), (QStringList{"detail", "name", "status"}));
            EXPECT_EQ(check.value("name").toString(), c.checks[i].name);
            EXPECT_EQ(check.value("status").toString(), c.statuses[i]);
            EXPECT_EQ(check.value("detail").toString(), c.checks[i].detail);
        }
    }
}

TEST(SelfTestSamples, HoldTheirExactBytes) {
    const struct {
        const char* name;
        qint64 size;
        QByteArray start;
    } cases[] = {
        {"sample.md", 30, "# Self-test\n\nPlain paragraph.\n"},
        {"sample.csv", 26, "name,value\nalpha,1\nbeta,2\n"},
        {"cp1251.txt", 260, QByteArray("\xd1\xfa\xe5\xf8\xfc", 5)},  // "Съешь" in windows-1251
        {"sample.pdf", 329, "%PDF-1.4\n"},
    };
    for (const auto& c : cases) {
        QFile file(QStringLiteral(":/selftest/") + c.name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        EXPECT_TRUE(bytes.startsWith(c.start)) << c.name;
        EXPECT_TRUE(bytes.endsWith('\n')) << c.name;
    }
    QFile cp1251(":/selftest/cp1251.txt");
    ASSERT_TRUE(cp1251.open(QIODevice::ReadOnly));
    const QByteArray text = cp1251.readAll();
    EXPECT_TRUE(text.contains('\xb8')) << "ё";
    EXPECT_EQ(text.count('\n'), 4);
    for (char byte : text) EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20);
    QFile pdf(":/selftest/sample.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("/MediaBox [0 0 200 100]"));
}

// A window of this process, where no plug-in is loaded, whose questions the
// test answers.
class SelfTestChecksTest : public zun_test::TabRoadsTest {
protected:
    QString sample(const char* name) const {
        const QString target = qpath(scratch.path(name));
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(":/selftest/") + name, target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
};

TEST_F(SelfTestChecksTest, OpenChecksNameTheTabClassTheyFoundAndTheOneTheyExpected) {
    const QString missing = qpath(scratch.path("missing.md"));
    const QString utf8 = qpath(scratch.write("utf8.txt", "Съешь же ещё этих мягких французских булок.\n"));
    const struct {
        Check check;
        Check expected;
    } cases[] = {
        {SelfTestRunner::check_open_as<EditorWidget>(*window, "open-md", missing), {"open-md", 1, "file did not open"}},
        {SelfTestRunner::check_open_as<EditorWidget>(*window, "open-md", sample("sample.md")), {"open-md", 0, ""}},
        {SelfTestRunner::check_open_as<CsvTableWidget>(*window, "open-csv", sample("sample.md")),
         {"open-csv", 1, "opened as zun_app::EditorWidget, expected zun_app::CsvTableWidget"}},
        // Qt 6.4 keeps what it read of a page without text.
        {zun_test::without_leak_check([&] {
             return SelfTestRunner::check_open_as<PdfViewerWidget>(*window, "open-pdf", sample("sample.pdf"));
         }),
         {"open-pdf", 0, ""}},
        {SelfTestRunner::check_cp1251(*window, sample("cp1251.txt")), {"open-cp1251", 0, "windows-1251"}},
        {SelfTestRunner::check_cp1251(*window, utf8), {"open-cp1251", 1, "decoded as utf-8"}},
        {SelfTestRunner::check_cp1251(*window, missing), {"open-cp1251", 1, "file did not open"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.check.name, c.expected.name);
        EXPECT_EQ(c.check.status, c.expected.status) << c.expected.name.toStdString() << ": "
                                                     << c.check.detail.toStdString();
        EXPECT_EQ(c.check.detail, c.expected.detail) << c.expected.name.toStdString();
    }
}

TEST_F(SelfTestChecksTest, WithoutPluginsThePluginChecksListWhatIsMissingAndTheRenderHasNoProvider) {
    const Check native = SelfTestRunner::check_native_plugins();
    EXPECT_EQ(native.status, 1);
    EXPECT_EQ(native.detail, "not loaded: " + self_test::expected_native_plugins().join(", "));
    const Check web = SelfTestRunner::check_web_plugins(*window);
    EXPECT_EQ(web.status, 1);
    EXPECT_EQ(web.detail, "not loaded: org.zun.pagepaint, org.zun.diagram_preview, org.zun.html_viewer");
    const Check render = SelfTestRunner::check_render(*window, qpath(scratch.path()));
    EXPECT_EQ(render.name, "webview-render");
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(render.detail, "no Markdown preview provider");
    EXPECT_FALSE(QFile::exists(qpath(scratch.path("render.pdf"))));
}

}  // namespace
}  // namespace zun_app
