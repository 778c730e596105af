// Registering with the desktop, in a private data folder, checked with the
// desktop's own tools where they are installed.
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/help/file_associations/file_assoc.h"
#include "app/help/file_associations/file_associations_dialog.h"
#include "app/help/file_associations/supported_file_types.h"
#include "qt_printers.h"

namespace {

using namespace zun_app;

const QList<QString> kAll = {"txt", "md", "markdown", "csv", "tsv", "log", "rtf", "zunproject"};

// A private HOME and XDG data folder for one test.
class FileAssociationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        saved_data = qgetenv("XDG_DATA_HOME");
        saved_home = qgetenv("HOME");
        saved_dirs = qgetenv("XDG_DATA_DIRS");
        data = home.path() + QStringLiteral("/данные пользователя");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home.path() + QStringLiteral("/system")));
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", saved_data);
        qputenv("HOME", saved_home);
        qputenv("XDG_DATA_DIRS", saved_dirs);
    }
    QString entry() const { return data + QStringLiteral("/applications/zun.desktop"); }
    QByteArray entry_bytes() const {
        QFile file(entry());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs a tool; its standard output, or nothing when it is not installed.
    static std::optional<QString> tool(const QString& name, const QStringList& arguments, int* code = nullptr) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) return std::nullopt;
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
        if (code != nullptr) *code = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    QTemporaryDir home;
    QString data;
    QByteArray saved_data, saved_home, saved_dirs;
};

TEST_F(FileAssociationsTest, RegisterWritesAValidEntryAndRemoveTakesTypesOut) {
    QString error;
    ASSERT_TRUE(file_assoc::register_types(kAll, &error)) << error.toStdString();
    const QByteArray bytes = entry_bytes();
    EXPECT_TRUE(bytes.contains("MimeType=text/plain;text/markdown;text/csv;text/tab-separated-values;text/x-log;"
                               "application/rtf;application/x-zun-project;\n"))
        << bytes.toStdString();
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/mime/packages/zun-project.xml")));
    for (const QString& ext : kAll) EXPECT_TRUE(file_assoc::is_registered(ext)) << ext.toStdString();
    EXPECT_FALSE(file_assoc::is_registered(QStringLiteral("pdf")));

    int code = -1;
    if (auto out = tool(QStringLiteral("desktop-file-validate"), {entry()}, &code)) {
        EXPECT_EQ(code, 0) << out->toStdString();
        EXPECT_TRUE(out->trimmed().isEmpty()) << out->toStdString();
    }
    QFile cache(data + QStringLiteral("/applications/mimeinfo.cache"));
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
        ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
        EXPECT_TRUE(cache.readAll().contains("text/csv=zun.desktop;"));
        cache.close();
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        const QString project = home.path() + QStringLiteral("/план 📁.zunproject");
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"folders\": []}\n");
        file.close();
        if (auto out = tool(QStringLiteral("gio"), {"info", "-a", "standard::content-type", project}))
            EXPECT_TRUE(out->contains(QStringLiteral("application/x-zun-project"))) << out->toStdString();
    }
    if (auto out = tool(QStringLiteral("xdg-mime"), {"query", "default", "text/csv"}))
        EXPECT_FALSE(out->contains(QStringLiteral("zun.desktop"))) << "no default application is set";

    ASSERT_TRUE(file_assoc::unregister_types({"csv", "zunproject"}, &error)) << error.toStdString();
    EXPECT_FALSE(file_assoc::is_registered(QStringLiteral("csv")));
    EXPECT_TRUE(file_assoc::is_registered(QStringLiteral("txt")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/mime/packages/zun-project.xml")));
    if (cache.open(QIODevice::ReadOnly)) EXPECT_FALSE(cache.readAll().contains("text/csv=zun.desktop;"));
    ASSERT_TRUE(file_assoc::unregister_types(kAll, &error));
    EXPECT_FALSE(QFile::exists(entry())) << "the entry goes with its last type";
    EXPECT_FALSE(QDir(home.path() + QStringLiteral("/system")).exists()) << "nothing outside the user's folder";
}

TEST_F(FileAssociationsTest, TheSystemEntryAppliesWhenTheUserHasNone) {
    QDir().mkpath(home.path() + QStringLiteral("/system/applications"));
    QFile system(home.path() + QStringLiteral("/system/applications/zun.desktop"));
    ASSERT_TRUE(system.open(QIODevice::WriteOnly));
    system.write("[Desktop Entry]\nType=Application\nName=Zun\nExec=zun %F\nMimeType=text/x-log;\n");
    system.close();
    EXPECT_TRUE(file_assoc::is_packaged());
    EXPECT_TRUE(file_assoc::is_registered(QStringLiteral("log")));
    EXPECT_FALSE(file_assoc::is_registered(QStringLiteral("txt")));
    ASSERT_TRUE(file_assoc::register_types({"txt"}, nullptr));
    EXPECT_TRUE(file_assoc::is_registered(QStringLiteral("txt")));
    EXPECT_FALSE(file_assoc::is_registered(QStringLiteral("log"))) << "the user's own entry applies";
}

TEST_F(FileAssociationsTest, TheExecLineSplitsBackToTheProgram) {
    struct Case {
        const char* program;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/zun", "\"/usr/bin/zun\" %F"},
        {"/opt/My Apps/zun", "\"/opt/My Apps/zun\" %F"},
        {"/home/a\"b/100%/zun", "\"/home/a\\\\\"b/100%%/zun\" %F"},
        {"/x/$HOME/`id`/a\\b", "\"/x/\\\\$HOME/\\\\`id\\\\`/a\\\\\\\\b\" %F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file_assoc::desktop_exec_line(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;

    // The desktop's validator accepts each quoted line.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) return;
    for (const Case& c : cases) {
        const QString desktop = home.path() + QStringLiteral("/probe.desktop");
        QFile entry_file(desktop);
        ASSERT_TRUE(entry_file.open(QIODevice::WriteOnly));
        entry_file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Probe\nExec=%1\n")
                             .arg(file_assoc::desktop_exec_line(QString::fromUtf8(c.program)))
                             .toUtf8());
        entry_file.close();
        QProcess validate;
        validate.start(validator, {desktop});
        ASSERT_TRUE(validate.waitForFinished(60000));
        EXPECT_EQ(validate.exitCode(), 0) << c.program << validate.readAllStandardOutput().toStdString();
    }
}

QLabel* status_of(FileAssociationsDialog& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("fileAssociationsStatus"));
}

QPushButton* button(FileAssociationsDialog& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST_F(FileAssociationsTest, TheDialogReportsEachOutcome) {
    FileAssociationsDialog dialog;
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral(".csv — CSV — table"));
    EXPECT_EQ(list->item(7)->data(Qt::UserRole).toString(), QStringLiteral("zunproject"));
    EXPECT_EQ(list->item(7)->data(Qt::UserRole + 1).toString(), QStringLiteral("Project"));
    auto* intro = dialog.findChildren<QLabel*>().front();
    EXPECT_TRUE(intro->text().endsWith(QStringLiteral("you can set Zun as default in your desktop's settings.")));

    for (int row = 0; row < list->count(); ++row) list->item(row)->setCheckState(Qt::Unchecked);
    button(dialog, QStringLiteral("Register"))->click();
    EXPECT_EQ(status_of(dialog)->text(), QStringLiteral("Select at least one type."));
    EXPECT_EQ(status_of(dialog)->styleSheet(), QStringLiteral("color: #d33;"));
    EXPECT_FALSE(QFileInfo::exists(data)) << "nothing called";

    // A regular file where the data folder goes (root ignores permissions).
    QFile blocker(data);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int row = 0; row < list->count(); ++row) list->item(row)->setCheckState(Qt::Checked);
    button(dialog, QStringLiteral("Register"))->click();
    EXPECT_EQ(status_of(dialog)->styleSheet(), QStringLiteral("color: #d33;"));
    EXPECT_TRUE(status_of(dialog)->text().contains(data)) << status_of(dialog)->text().toStdString();
    EXPECT_TRUE(QFileInfo(data).isFile()) << "nothing changed";
    ASSERT_TRUE(QFile::remove(data));

    // A FIFO where the entry goes is never waited on and stays.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(entry()).constData(), 0600), 0);
    button(dialog, QStringLiteral("Register"))->click();
    EXPECT_EQ(status_of(dialog)->styleSheet(), QStringLiteral("color: #d33;"));
    EXPECT_TRUE(status_of(dialog)->text().endsWith(QStringLiteral("not a regular file")))
        << status_of(dialog)->text().toStdString();
    EXPECT_EQ(status_of(dialog)->textFormat(), Qt::PlainText) << "a path may hold markup";
    ASSERT_TRUE(QFile::remove(entry()));

    button(dialog, QStringLiteral("Register"))->click();
    EXPECT_EQ(status_of(dialog)->text(), QStringLiteral("Done: 8 types registered."));
    EXPECT_TRUE(status_of(dialog)->styleSheet().isEmpty());
    EXPECT_EQ(list->item(0)->text(), QStringLiteral(".txt — Text file · registered"));

    list->item(0)->setCheckState(Qt::Unchecked);
    button(dialog, QStringLiteral("Remove Associations"))->click();
    EXPECT_EQ(status_of(dialog)->text(), QStringLiteral("Associations removed."));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral(".txt — Text file · registered"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral(".md — Markdown"));

    button(dialog, QStringLiteral("Close"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
