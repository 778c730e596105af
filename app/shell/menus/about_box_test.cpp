#include "app/shell/menus/about_box.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

// Closes the message box that opens next.
void close_next_message_box() {
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->done(QMessageBox::Ok);
        }
    });
}

TEST(AboutBox, NamesTheFolderTheDocumentsAreIn) {
    const QString note = AboutBox::licence_note(QStringLiteral("6.4.2"), QStringLiteral("https://example.invalid/"),
                                                QStringLiteral("/opt/Zun & Co/Resources"));
    EXPECT_TRUE(note.contains(QStringLiteral("<i>Resources</i>"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("/opt/Zun &amp; Co/Resources"))) << "the path is shown as text";
    EXPECT_FALSE(note.contains(QStringLiteral("licenses")));
    EXPECT_TRUE(AboutBox::resources_folder().endsWith(QStringLiteral("/Resources")));
}

TEST(AboutBox, ADocumentOpensInItsOwnWindowWhenTheDesktopHasNoViewer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("THIRD-PARTY-NOTICES.txt"));
    // Markup-like text, Cyrillic, Hebrew, CJK, emoji and CR LF: shown as it stands.
    const QByteArray text = "Zun — <b>notices</b> &amp;\r\nКириллица עברית 漢字 🙂\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QWidget parent;
    QList<QUrl> asked;
    const auto no_viewer = [&asked](const QUrl& url) {
        asked.append(url);
        return false;
    };
    QDialog* shown = AboutBox::open_document(&parent, path, no_viewer);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(asked, QList<QUrl>{QUrl::fromLocalFile(path)}) << "the desktop was asked first";
    QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), 10000);
    auto* view = shown->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->toPlainText(), QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("THIRD-PARTY-NOTICES.txt"));
    shown->close();

    // A viewer that takes the file leaves nothing to show.
    EXPECT_EQ(AboutBox::open_document(&parent, path, [](const QUrl&) { return true; }), nullptr);
}

TEST(AboutBox, AMissingDocumentIsReported) {
    QTemporaryDir dir;
    QWidget parent;
    bool asked = false;
    close_next_message_box();
    EXPECT_EQ(AboutBox::open_document(&parent, dir.filePath(QStringLiteral("LGPL-COMPLIANCE.txt")),
                                      [&asked](const QUrl&) { return asked = true; }),
              nullptr);
    EXPECT_FALSE(asked) << "nothing is handed to the desktop";
}

}  // namespace
}  // namespace zun_app
