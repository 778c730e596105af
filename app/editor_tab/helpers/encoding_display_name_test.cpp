#include "app/editor_tab/helpers/encoding_display_name.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

using editor::encoding::TextEncoding;

// Marks every text it is asked for, so that a name that goes through a
// translation shows it, and remembers the contexts.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        contexts.append(QString::fromLatin1(context));
        return QStringLiteral("«%1»").arg(QString::fromUtf8(source));
    }
    bool isEmpty() const override { return false; }
    mutable QStringList contexts;
};

TEST(EncodingDisplayName, OneNamePerEncodingOnlyTheBomNameTranslated) {
    struct Row {
        uint32_t id;
        const char* english;
        const char* translated;
    };
    const Row rows[] = {
        {0, "UTF-8", "UTF-8"},
        {1, "UTF-8 with BOM", "«UTF-8 with BOM»"},
        {2, "UTF-16 LE", "UTF-16 LE"},
        {3, "UTF-16 BE", "UTF-16 BE"},
        {4, "Windows-1251", "Windows-1251"},
        {5, "CP866", "CP866"},
        {6, "Windows-1252", "Windows-1252"},
        {7, "UTF-8", "UTF-8"},
        {0xFFFFFFFFu, "UTF-8", "UTF-8"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(encoding_display_name(static_cast<TextEncoding>(row.id)), QString::fromUtf8(row.english)) << row.id;
    }
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    for (const Row& row : rows) {
        EXPECT_EQ(encoding_display_name(static_cast<TextEncoding>(row.id)), QString::fromUtf8(row.translated))
            << row.id;
    }
    QCoreApplication::removeTranslator(&translator);
    // Installing a translator makes Qt ask its own contexts too.
    translator.contexts.removeAll(QStringLiteral("QGuiApplication"));
    EXPECT_EQ(translator.contexts, QStringList{QStringLiteral("EncodingNames")});
    EXPECT_EQ(encoding_display_name(TextEncoding::Utf8Bom), QStringLiteral("UTF-8 with BOM"));
}

}  // namespace
}  // namespace zun_app
