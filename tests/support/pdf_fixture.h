// Test PDFs on disk: a builder's file written into a temporary folder and
// checked by the outside tools where they are installed: `qpdf --check`
// must find no error or warning, and `pdftotext` must find each expected
// text (compared as UTF-8).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "pdf_builder.h"

namespace zun_test {

inline QString write_checked_pdf(const PdfBuilder& builder, const QTemporaryDir& dir, const QString& name,
                                 const QStringList& expected_text = {}) {
    const QString path = dir.filePath(name);
    if (!builder.write(path.toStdString())) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    const auto run = [](const QString& program, const QStringList& arguments, QByteArray* out) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(120000)) return -1;
        if (out) *out = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (!qpdf.isEmpty()) {
        QByteArray report;
        EXPECT_EQ(run(qpdf, {QStringLiteral("--check"), path}, &report), 0)
            << name.toStdString() << ": " << report.toStdString();
    }
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty() && !expected_text.isEmpty()) {
        QByteArray text;
        EXPECT_EQ(run(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")}, &text),
                  0);
        const QString found = QString::fromUtf8(text);
        for (const QString& expected : expected_text)
            EXPECT_TRUE(found.contains(expected)) << name.toStdString() << " lacks " << expected.toStdString();
    }
    return path;
}

}  // namespace zun_test
