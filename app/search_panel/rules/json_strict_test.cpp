// The strict check that lets a rule file skip Qt's reader: it accepts plain
// JSON objects, says "not sure" wherever Qt's reader is more lenient or
// could differ, and never accepts a text Qt's reader refuses, over
// thousands of mutations of realistic files.
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/search_panel/rules/json_strict.h"

namespace {

using zun_app::rule_files::is_plain_json_object;

bool qt_reads_object(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

const QByteArray kSeeds[] = {
    "{\n  \"cpp\": [\"*.cc\"],\n  \"apple\": [\"*.swift\",\"*.m\"],\n  \"Empty\": [],\n"
    "  \"Notes\": [\"*.заметки\",\"日記 *.txt\",\"ملاحظات.md\",\"😀.log\",\"say \\\"hi\\\"\\\\*.txt\"]\n}\n",
    R"({"a": {"b": [1, -2.5, 0, true, false, null, {"c": []}]}, "\u00e9\ud83d\ude00\/": "x\ty\n"})",
    "{\r\n\t\"exclude\": [\"build/\", \"*.o\"],\r\n\t\"only\": {\"sets\": [\"cpp\"], \"patterns\": []},\r\n"
    "\t\"fileSets\": {\"mine\": [\"*.m\"]}\r\n}\r\n",
};

TEST(JsonStrict, AcceptsPlainObjects) {
    const QByteArray accepted[] = {
        "{}",
        " \r\n\t{ } \n",
        R"({"a":1,"a":2})",
        R"({"n": -0.5, "m": 12345678901234567890})",
        R"({"s": "\ud800 lone escapes are grammar"})",
        "{\"\xF4\x8F\xBF\xBD\": \"U+10FFFD\"}",
    };
    for (const QByteArray& text : accepted) {
        EXPECT_TRUE(is_plain_json_object(text)) << text.toStdString();
        EXPECT_TRUE(qt_reads_object(text)) << text.toStdString();
    }
    for (const QByteArray& seed : kSeeds) EXPECT_TRUE(is_plain_json_object(seed)) << seed.toStdString();
}

TEST(JsonStrict, IsNotSureWhereReadersDiffer) {
    const QByteArray refused[] = {
        "",
        "[]",
        "\"text\"",
        R"({"a": 1} x)",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({'a': 1})",
        R"({"a": 1e5})",
        R"({"a": 01})",
        R"({"a": .5})",
        R"({"a": NaN})",
        R"({"a": "\q"})",
        R"({"a": "\u12"})",
        "{\"a\": \"raw\ttab\"}",
        "{\"a\": \"\xC0\xAF overlong\"}",
        "{\"a\": \"\xED\xA0\x80 surrogate\"}",
        "{\"a\": \"\xF4\x90\x80\x80 past U+10FFFF\"}",
        "{\"a\": \"\xEF\xBF\xBE nonchar\"}",
        "{\"a\": \"\xE6\x97 cut\"}",
        "{\"a\": 1} // comment",
        "{\"a\": \"unterminated}",
        QByteArray("{\"a\": 1}\0", 9),
        QByteArray(600, '{') + QByteArray(600, '}'),
    };
    for (const QByteArray& text : refused) EXPECT_FALSE(is_plain_json_object(text)) << text.toStdString();
    // Deep nesting within the limit is fine.
    QByteArray deep = "{\"a\":" + QByteArray(500, '[') + QByteArray(500, ']') + "}";
    EXPECT_TRUE(is_plain_json_object(deep));
    EXPECT_TRUE(qt_reads_object(deep));
}

TEST(JsonStrict, NeverAcceptsWhatQtRefuses) {
    const char alphabet[] = {'"',  '\\', '{',  '}',        '[',        ']',        ',',        ':', ' ', '\t',
                             '\n', 'e',  'E',  '0',        '1',        '-',        '.',        'u', 'x', 'n',
                             't',  'f',  '\'', char(0x80), char(0xC3), char(0xED), char(0xFF), '\0'};
    std::mt19937 random(7411);
    int accepted = 0;
    int mutants = 0;
    for (const QByteArray& seed : kSeeds) {
        for (int n = 0; n < 3000; ++n) {
            QByteArray text = seed;
            const int edits = 1 + int(random() % 3);
            for (int e = 0; e < edits && !text.isEmpty(); ++e) {
                const qsizetype at = qsizetype(random() % uint32_t(text.size()));
                const char byte = alphabet[random() % sizeof alphabet];
                switch (random() % 3) {
                    case 0: text[at] = byte; break;
                    case 1: text.remove(at, 1); break;
                    default: text.insert(at, byte); break;
                }
            }
            ++mutants;
            if (!is_plain_json_object(text)) continue;
            ++accepted;
            EXPECT_TRUE(qt_reads_object(text)) << text.toStdString();
        }
    }
    // Many mutants stay valid (inside strings, white space), so the property is exercised.
    EXPECT_GT(accepted, mutants / 10);
}

}  // namespace
