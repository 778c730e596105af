// The built-in symbol font and icon resources: what they hold as fontconfig
// and Qt see them, and how the font manager registers the font.
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/settings/font_description.h"

namespace zun_app {
namespace {

const QString kFontResource = QStringLiteral(":/fonts/ZunSymbols.ttf");
const QString kFamily = QString::fromLatin1(kSymbolFallbackFamily);

// The private-use code points of the file-type marks, one glyph each.
const QList<char32_t> kCodePoints = {
    0xE603, 0xE605, 0xE606, 0xE608, 0xE609, 0xE60B, 0xE60C, 0xE60D, 0xE60E, 0xE614, 0xE615, 0xE619,
    0xE620, 0xE625, 0xE627, 0xE628, 0xE634, 0xE646, 0xE649, 0xE64A, 0xE64D, 0xE64E, 0xE65D, 0xE66D,
    0xE672, 0xE67D, 0xE683, 0xE68B, 0xE691, 0xE697, 0xE699, 0xE6A0, 0xE6A5, 0xE6A8, 0xE6AA,
};

QByteArray font_bytes() {
    QFile file(kFontResource);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a fontconfig tool on a copy of the compiled-in font (the committed
// file, byte for byte) and gives its standard output.
QString run_fontconfig(const QString& tool, const QString& format, QString* error) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        *error = tool + " is not installed";
        return {};
    }
    QTemporaryDir dir;
    QFile copy(dir.filePath(QStringLiteral("zun-symbols.ttf")));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(font_bytes()) <= 0) {
        *error = QStringLiteral("cannot write the font copy");
        return {};
    }
    copy.close();
    QProcess process;
    process.start(program, {QStringLiteral("--format"), format, copy.fileName()});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        *error = tool + " failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "e603 e605-e606 ..." as code points.
QSet<char32_t> parse_charset(const QString& text) {
    QSet<char32_t> points;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        const uint first = ends.front().toUInt(nullptr, 16);
        const uint last = ends.back().toUInt(nullptr, 16);
        for (uint cp = first; cp <= last; ++cp) points.insert(cp);
    }
    return points;
}

int registrations_of(const QString& family) {
    int count = 0;
    // Application font ids count up from 0 in this program.
    for (int id = 0; id < 64; ++id) count += QFontDatabase::applicationFontFamilies(id).contains(family) ? 1 : 0;
    return count;
}

class SymbolFontTest : public testing::Test {
protected:
    void SetUp() override { QFontDatabase::removeAllApplicationFonts(); }
    void TearDown() override { QFontDatabase::removeAllApplicationFonts(); }
};

TEST_F(SymbolFontTest, ResourcesAreCompiledIn) {
    EXPECT_GT(font_bytes().size(), 1000);
    QFile gear(QStringLiteral(":/icons/settings.svg"));
    ASSERT_TRUE(gear.open(QIODevice::ReadOnly));
    QByteArray svg = gear.readAll();
    EXPECT_TRUE(svg.contains("stroke=\"currentColor\""));
    svg.replace("currentColor", "#000000");
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
}

TEST_F(SymbolFontTest, FontconfigSeesTheFamilyAndExactlyTheMarks) {
    QString error;
    const QString family = run_fontconfig(QStringLiteral("fc-scan"), QStringLiteral("%{family}\n"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(family.trimmed(), kFamily);

    const QString charset = run_fontconfig(QStringLiteral("fc-query"), QStringLiteral("%{charset}\n"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QSet<char32_t> expected(kCodePoints.begin(), kCodePoints.end());
    EXPECT_EQ(expected.size(), 35);
    EXPECT_EQ(parse_charset(charset), expected) << charset.toStdString();
}

TEST_F(SymbolFontTest, RegistersOnceAndNotOverAnInstalledFamily) {
    FontManager& fonts = FontManager::instance();
    ASSERT_FALSE(fonts.symbolFontAvailable()) << "a font of that family is installed on this machine";
    fonts.registerUserFonts();
    fonts.registerUserFonts();
    EXPECT_TRUE(fonts.symbolFontAvailable());
    EXPECT_EQ(registrations_of(kFamily), 1);

    // A family of that name already known (in any letter case) wins: the
    // built-in font is not added beside it.
    QFontDatabase::removeAllApplicationFonts();
    QByteArray renamed = font_bytes();
    renamed.replace("Zun Symbols", "ZUN SYMBOLS");  // the Macintosh name records
    const QByteArray wide = QByteArray::fromRawData("\0Z\0u\0n\0 \0S\0y\0m\0b\0o\0l\0s", 22);
    renamed.replace(wide, QByteArray::fromRawData("\0Z\0U\0N\0 \0S\0Y\0M\0B\0O\0L\0S", 22));
    ASSERT_GE(QFontDatabase::addApplicationFontFromData(renamed), 0);
    ASSERT_TRUE(fonts.symbolFontAvailable());
    fonts.registerUserFonts();
    EXPECT_EQ(registrations_of(kFamily), 0);
    EXPECT_EQ(registrations_of(QStringLiteral("ZUN SYMBOLS")), 1);
}

TEST_F(SymbolFontTest, EveryMarkHasItsOwnInkAndTheFontHasNoLetters) {
    FontManager::instance().registerUserFonts();
    QFont font(kFamily);
    font.setPixelSize(32);
    ASSERT_EQ(QFontInfo(font).family(), kFamily);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (QChar c : QStringLiteral("Aa0 ")) EXPECT_FALSE(raw.supportsCharacter(c)) << int(c.unicode());

    QSet<QByteArray> seen;
    for (char32_t cp : kCodePoints) {
        SCOPED_TRACE(QString::number(cp, 16).toStdString());
        ASSERT_TRUE(raw.supportsCharacter(cp));
        QImage image(40, 40, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&cp, 1));
        painter.end();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
        EXPECT_GT(ink, 40);
        EXPECT_LT(ink, 40 * 40 / 2 + 300);
        seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), kCodePoints.size());
}

}  // namespace
}  // namespace zun_app
