// The translation catalogs are complete: lupdate run over today's sources
// finds no text that zun_ru.ts or zun_es.ts lacks or leaves unfinished, and
// no plural text without its English forms in zun_en.ts. A text added
// without its translations fails here; `update_translations` adds it to the
// catalogs for translating.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace {

struct Entry {
    bool numerus = false;
    bool finished = false;
    QString source;
    QStringList translations;  // one, or the plural forms
};

// Message key: context, source and disambiguation.
using Catalog = QHash<QString, Entry>;

Catalog read_catalog(const QString& path, QString* error) {
    Catalog catalog;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return catalog;
    }
    QXmlStreamReader xml(&file);
    QString context, source, comment;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"name") {
                context = xml.readElementText();
            } else if (name == u"message") {
                entry = Entry{};
                entry.numerus = xml.attributes().value("numerus") == u"yes";
                source.clear();
                comment.clear();
            } else if (name == u"source") {
                source = xml.readElementText();
            } else if (name == u"comment") {
                comment = xml.readElementText();
            } else if (name == u"translation") {
                entry.finished = !xml.attributes().hasAttribute("type");
                if (!entry.numerus) entry.translations.append(xml.readElementText());
            } else if (name == u"numerusform") {
                entry.translations.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            entry.source = source;
            catalog.insert(context + QChar(0x1F) + source + QChar(0x1F) + comment, entry);
        }
    }
    if (xml.hasError()) *error = path + QStringLiteral(": ") + xml.errorString();
    return catalog;
}

// What lupdate finds in the sources now.
Catalog scan_sources(const QString& folder, bool plurals_only, QString* error) {
    const QString ts = folder + (plurals_only ? "/plurals.ts" : "/all.ts");
    QStringList args{"-locations", "none", "-source-language", "en", "-target-language", "ru"};
    if (plurals_only) args << "-pluralonly";
    args << QStringLiteral("@" ZUN_TR_SOURCES_LST) << "-ts" << ts;
    QProcess lupdate;
    lupdate.start(QStringLiteral(ZUN_LUPDATE), args);
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        *error = QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAllStandardError());
        return {};
    }
    return read_catalog(ts, error);
}

QSet<QString> placeholders(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%(?:n|L?[1-9][0-9]?)"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
}

QString describe(const QString& key) {
    QString shown = key;
    shown.replace(QChar(0x1F), QStringLiteral(" | "));
    return shown;
}

class TranslationCatalogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        QString error;
        sources_ = scan_sources(scratch_.path(), false, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(sources_.isEmpty()) << "lupdate found no text at all";
    }
    QTemporaryDir scratch_;
    Catalog sources_;
};

TEST_F(TranslationCatalogs, RussianAndSpanishTranslateEveryText) {
    for (const char* language : {"ru", "es"}) {
        QString error;
        const Catalog catalog = read_catalog(QStringLiteral(ZUN_TS_DIR "/zun_%1.ts").arg(language), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const int forms = QString(language) == "ru" ? 3 : 2;
        for (auto it = sources_.cbegin(); it != sources_.cend(); ++it) {
            const std::string what = std::string(language) + ": " + describe(it.key()).toStdString();
            const auto found = catalog.constFind(it.key());
            if (found == catalog.cend()) {
                ADD_FAILURE() << what << " is missing; run the update_translations target and translate it";
                continue;
            }
            EXPECT_TRUE(found->finished) << what << " is unfinished";
            EXPECT_EQ(found->translations.size(), found->numerus ? forms : 1) << what;
            for (const QString& text : found->translations) {
                EXPECT_FALSE(text.isEmpty()) << what << " has an empty translation";
                EXPECT_EQ(placeholders(text), placeholders(it->source))
                    << what << " changes the placeholders in \"" << text.toStdString() << '"';
            }
        }
        for (auto it = catalog.cbegin(); it != catalog.cend(); ++it)
            EXPECT_TRUE(it->finished) << language << ": " << describe(it.key()).toStdString() << " is unfinished";
    }
}

TEST_F(TranslationCatalogs, EnglishHoldsThePluralFormsOfEveryPluralText) {
    QString error;
    const Catalog catalog = read_catalog(QStringLiteral(ZUN_TS_DIR "/zun_en.ts"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (auto it = sources_.cbegin(); it != sources_.cend(); ++it) {
        if (!it->numerus) continue;
        const auto found = catalog.constFind(it.key());
        ASSERT_NE(found, catalog.cend()) << describe(it.key()).toStdString() << " lacks its English plural forms";
        EXPECT_TRUE(found->finished);
        ASSERT_EQ(found->translations.size(), 2);
        // The count as typed (%n) or in the locale's digits and separators (%Ln).
        for (const QString& text : found->translations) {
            EXPECT_TRUE(text.contains("%n") || text.contains("%Ln")) << text.toStdString();
        }
    }
}

}  // namespace
