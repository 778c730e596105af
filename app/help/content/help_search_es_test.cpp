// Search over the shipped Spanish articles: a reader types a word with or
// without its accents, in any case, or an "n" for an "ñ", and gets the
// article that word belongs to.
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "app/help/help_test_printers.h"
#include "app/help/search/help_search.h"

namespace {

namespace help = zun_app::help;

QStringList slugs(const QList<help::HelpHit>& hits) {
    QStringList list;
    for (const help::HelpHit& hit : hits) list.append(hit.slug);
    return list;
}

TEST(HelpSearchSpanish, FirstHitsOfAccentedAndUnaccentedQueries) {
    struct Row {
        const char* query;
        const char* first;  // empty: no hit at all
    };
    const Row rows[] = {
        // the title word, however the accent and the case are typed
        {"codificación", "30-files/encoding-eol"},
        {"codificacion", "30-files/encoding-eol"},
        {"CODIFICACIÓN", "30-files/encoding-eol"},
        {"Codificacion", "30-files/encoding-eol"},
        {"CODIFICACION", "30-files/encoding-eol"},
        // ñ is typed as its base letter
        {"contraseña", "60-formats/pdf"},
        {"contrasena", "60-formats/pdf"},
        {"CONTRASEÑA", "60-formats/pdf"},
        {"CONTRASENA", "60-formats/pdf"},
        // an accented stem inside a longer word of the title
        {"diagnóstico", "50-language/lsp"},
        {"DIAGNOSTICO", "50-language/lsp"},
        {"glosario", "99-reference/glossary"},
        {"Atajos de teclado", "99-reference/shortcuts"},
        {"solucion de problemas", "99-reference/troubleshooting"},
        // a button of the recovery banner, quoted as the program shows it
        {"Abrir al lado", "30-files/unsaved-changes-external-changes"},
        {"mmap", "40-large-files/large-files"},
        {"compile_commands.json", "50-language/lsp"},
        {"xyzzy-no-está-en-la-ayuda", ""},
        {"ñ", ""},
    };
    for (const Row& row : rows) {
        const QList<help::HelpHit> hits = help::search(QStringLiteral("es"), QString::fromUtf8(row.query));
        if (*row.first == '\0') {
            EXPECT_TRUE(hits.isEmpty()) << row.query;
            continue;
        }
        ASSERT_FALSE(hits.isEmpty()) << row.query;
        EXPECT_EQ(hits.front().slug, QString::fromUtf8(row.first)) << row.query;
    }
}

// The accents are dropped for matching only: what the reader sees (title,
// section, snippet) keeps them, and every way of typing the word finds the
// same articles in the same order with the same counts.
TEST(HelpSearchSpanish, FoldedQueriesFindTheSameHitsAndShowTheTextAsWritten) {
    const QList<help::HelpHit> accented = help::search(QStringLiteral("es"), QStringLiteral("codificación"));
    ASSERT_FALSE(accented.isEmpty());
    EXPECT_EQ(accented.front().title, QStringLiteral("Codificaciones y finales de línea"));
    EXPECT_EQ(accented.front().section, QStringLiteral("4. Archivos"));
    EXPECT_GT(accented.size(), 1) << "other articles speak of the encoding too";
    for (const char* query : {"codificacion", "CODIFICACIÓN", "CoDiFiCaCiOn"}) {
        EXPECT_EQ(help::search(QStringLiteral("es"), QString::fromUtf8(query)), accented) << query;
    }

    const QList<help::HelpHit> password = help::search(QStringLiteral("es"), QStringLiteral("contrasena"));
    EXPECT_EQ(slugs(password), QStringList{QStringLiteral("60-formats/pdf")});
    ASSERT_EQ(password.size(), 1);
    EXPECT_EQ(password.front().count, 1);
    EXPECT_TRUE(password.front().snippet.contains(QStringLiteral("contraseña"))) << password.front().snippet.toStdString();
    EXPECT_EQ(password, help::search(QStringLiteral("es"), QStringLiteral("CONTRASEÑA")));
}

// Each language searches its own articles: the Spanish words are not in the
// English help, and the Spanish help is not searched in English.
TEST(HelpSearchSpanish, TheOtherLanguagesDoNotAnswerSpanishQueries) {
    for (const char* query : {"codificación", "contraseña", "glosario"}) {
        EXPECT_TRUE(help::search(QStringLiteral("en"), QString::fromUtf8(query)).isEmpty()) << query;
    }
    EXPECT_TRUE(help::search(QStringLiteral("es"), QStringLiteral("glossary")).isEmpty());
}

}  // namespace
