// A process killed with SIGKILL while the user types loses at most the last
// moments: a child copy of this program edits a document at a steady rate
// under a recovery keeper and is killed; the record it left, applied to the
// file, must hold every edit made up to 3 s before the kill.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <signal.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/text_view/editing/edit_controller.h"
#include "editor/encoding/line_endings.h"
#include "editor/patch/text_patch.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/recovery/recovery_record.h"

namespace {

constexpr char kBaseVar[] = "ZUN_CRASH_CHILD_BASE";
constexpr char kOwnerVar[] = "ZUN_CRASH_CHILD_OWNER";
constexpr int kEditEveryMs = 20;
constexpr int kMarginMs = 3000;

std::string mark(int n) { return "«" + std::to_string(n) + "»"; }

std::string read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The child: types one mark every 20 ms at the start of the document and
// reports each one on standard output, until it is killed.
TEST(RecoveryCrashChild, EditsUntilKilled) {
    if (!qEnvironmentVariableIsSet(kBaseVar)) GTEST_SKIP() << "run by RecoveryCrash.KilledWhileTyping";
    const QString base = qEnvironmentVariable(kBaseVar);
    const QString owner = qEnvironmentVariable(kOwnerVar);
    std::printf("home %s\n", qgetenv("XDG_DATA_HOME").constData());
    std::fflush(stdout);

    editor::PluginManager plugins;
    zun_app::EditorWidget tab(plugins, nullptr);
    ASSERT_TRUE(tab.load_file(QFile::encodeName(base).toStdString()));
    zun_app::RecoveryKeeper keeper([owner](const zun_app::DocumentTab*) { return owner; },
                                   [](const QString&) { return true; });
    keeper.watch(&tab);
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; clock.elapsed() < 120000; ++n) {
        tab.edit_controller()->type_text(QString::fromStdString(mark(n)));
        std::printf("edit %d\n", n);
        std::fflush(stdout);
        const qint64 next = qint64(n) * kEditEveryMs;
        while (clock.elapsed() < next) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

TEST(RecoveryCrash, KilledWhileTyping) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString owner = dir.filePath(QStringLiteral("Проект/.zun/.zunproject"));
    const QString base = dir.filePath(QStringLiteral("Проект/текст.txt"));
    std::string base_text;
    for (int i = 0; i < 4000; ++i) base_text += "Строка " + std::to_string(i) + " — שלום, 世界 🙂\r\n";
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Проект"))));
    {
        QFile file(base);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(base_text.data(), qint64(base_text.size()));
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kBaseVar), base);
    env.insert(QLatin1String(kOwnerVar), owner);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecoveryCrashChild.*")});
    ASSERT_TRUE(child.waitForStarted(30000));

    // Edits as this process saw them arrive; an edit seen at a moment was
    // made at that moment or before it.
    QElapsedTimer clock;
    clock.start();
    QString child_home;
    std::vector<std::pair<int, qint64>> seen;
    qint64 first_edit_ms = -1;
    while (clock.elapsed() < 90000) {
        if (!child.waitForReadyRead(1000)) {
            if (child.state() != QProcess::Running) break;
            continue;
        }
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("home ")) child_home = QString::fromLocal8Bit(line.mid(5));
            if (line.startsWith("edit ")) {
                seen.emplace_back(line.mid(5).toInt(), clock.elapsed());
                if (first_edit_ms < 0) first_edit_ms = clock.elapsed();
            }
        }
        if (first_edit_ms >= 0 && clock.elapsed() - first_edit_ms >= 7000) break;
    }
    ASSERT_EQ(child.state(), QProcess::Running) << "the child stopped before it was killed";
    ::kill(pid_t(child.processId()), SIGKILL);
    const qint64 killed_at = clock.elapsed();
    ASSERT_TRUE(child.waitForFinished(30000));
    if (!child_home.isEmpty()) QDir(QFileInfo(child_home).absolutePath()).removeRecursively();

    int must_hold = 0;
    for (const auto& [n, at] : seen) {
        if (at <= killed_at - kMarginMs) must_hold = n;
    }
    ASSERT_GT(must_hold, 0) << "no edit was older than the margin";

    const QDir records(zun_app::recovery_store::project_dir(owner));
    const QStringList files = records.entryList({QStringLiteral("*.zunrec")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << records.path().toStdString();
    const editor::recovery::ReadResult read =
        editor::recovery::read(QFile::encodeName(records.filePath(files[0])).toStdString());
    ASSERT_EQ(read.status, editor::recovery::kReadOk);
    ASSERT_TRUE(read.record.base.has_value());
    EXPECT_EQ(read.record.base, editor::recovery::fingerprint_of(QFile::encodeName(base).toStdString()));
    EXPECT_EQ(read.record.eol, uint8_t(editor::EolKind::Crlf));
    // The patch applies to the text as the tab holds it: line breaks as LF.
    editor::normalize_to_lf(base_text);
    const auto hunks = editor::patch::decode(read.record.payload);
    ASSERT_TRUE(hunks.has_value());
    ASSERT_TRUE(editor::patch::fits_at(base_text, *hunks));
    const std::string recovered = editor::patch::apply(base_text, *hunks, editor::patch::recorded_positions(*hunks));

    // Every mark lands at the caret, after the ones before it.
    std::string typed;
    for (int n = 1; n <= must_hold; ++n) typed += mark(n);
    ASSERT_GE(recovered.size(), typed.size() + base_text.size());
    EXPECT_EQ(recovered.compare(0, typed.size(), typed), 0) << "the record lost edits made before the margin";
    EXPECT_EQ(recovered.compare(recovered.size() - base_text.size(), base_text.size(), base_text), 0);
    std::printf("edits seen %zu, required %d, recorded %zu bytes of marks\n", seen.size(), must_hold,
                recovered.size() - base_text.size());
}

}  // namespace
