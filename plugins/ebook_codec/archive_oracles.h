// Outside readers of an archive the writer produced: Python's zipfile
// (every entry's checksum tested, names, sizes and contents) and
// `unzip -t` must accept it and see what the plug-in's own reader sees, with
// "mimetype" first and stored.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "richtext/zip_archive.h"

namespace book_fixture {

inline QByteArray run_checked(const QString& program, const QStringList& arguments, int* exit_code) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    *exit_code = -1;
    if (!process.waitForStarted(60000) || !process.waitForFinished(300000)) return process.readAll();
    if (process.exitStatus() == QProcess::NormalExit) *exit_code = process.exitCode();
    return process.readAll();
}

inline void check_archive_with_outside_tools(const QByteArray& archive) {
    QTemporaryFile file(QStringLiteral("epub-check-XXXXXX.epub"));
    ASSERT_TRUE(file.open());
    file.write(archive);
    file.flush();

    int code = -1;
    const QByteArray unzip = run_checked(QStringLiteral("unzip"), {"-t", "-q", file.fileName()}, &code);
    EXPECT_EQ(code, 0) << unzip.toStdString();

    // One line per entry: name, size and SHA-1 of the contents, after
    // testzip() found every checksum right.
    static const char kScript[] =
        "import hashlib, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "bad = z.testzip()\n"
        "if bad is not None: sys.exit('bad entry: ' + bad)\n"
        "first = z.infolist()[0]\n"
        "print('first', first.filename, first.compress_type, len(first.extra), *first.date_time)\n"
        "for info in z.infolist():\n"
        "    data = z.read(info)\n"
        "    print(info.filename.encode('utf-8').hex(), len(data), hashlib.sha1(data).hexdigest())\n";
    const QByteArray listing = run_checked(QStringLiteral("python3"), {"-c", kScript, file.fileName()}, &code);
    ASSERT_EQ(code, 0) << listing.toStdString();
    // The book's first entry: "mimetype", stored, no extra field, dated
    // 1980-01-01 00:00 like every entry.
    QStringList expected{QStringLiteral("first mimetype 0 0 1980 1 1 0 0 0")};
    for (const richtext::ZipEntry& entry : richtext::zip_read_all(archive)) {
        expected << QStringLiteral("%1 %2 %3")
                        .arg(QString::fromLatin1(entry.name.toUtf8().toHex()))
                        .arg(entry.data.size())
                        .arg(QString::fromLatin1(QCryptographicHash::hash(entry.data, QCryptographicHash::Sha1).toHex()));
    }
    EXPECT_EQ(QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts), expected);
}

}  // namespace book_fixture
