// The members of JSON objects in the order of their text, on generated
// documents (escaped and non-ASCII keys, strings full of brackets and
// quotes, nested objects and arrays, repeated keys, the nested key written
// twice and in escaped form): the keys against Python's json module, which
// hands an object's members over in the order of the text, repeats
// included; the sets read from the raw text against the parsed QJsonObject.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "app/search_panel/rules/json_members.h"
#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/rule_files_test_support.h"
#include "qt_printers.h"

namespace {

using namespace zun_app::rule_files;
using zun_app::file_sets::UserSet;

QStringList keys_of(QByteArrayView data, const QString& nested = {}) {
    QStringList keys;
    for (const JsonMember& member : json_members_in_order(data, nested)) keys.append(member.key);
    return keys;
}

bool has_lone_surrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return true;
        }
    }
    return false;
}

// The sets as the parsed object defines them: names in the order of the
// text, each once, the object's value of that name.
QList<UserSet> sets_by_object(const QByteArray& data, const QString& nested) {
    const QJsonObject top = QJsonDocument::fromJson(data).object();
    const QJsonObject object = nested.isEmpty() ? top : top.value(nested).toObject();
    QList<UserSet> sets;
    QSet<QString> seen;
    for (const QString& key : keys_of(data, nested)) {
        if (seen.contains(key)) continue;
        seen.insert(key);
        if (key.trimmed().isEmpty()) continue;
        sets.append({key.trimmed(), patterns_of(object.value(key))});
    }
    return sets;
}

const char* const kKeys[] = {
    R"("a")",          R"("set")",          R"("fileSets")", R"("\u0066ileSets")",
    R"("Notes")",      R"("з\u0430метки")", R"("日記")",     R"("עברית ملاحظات")",
    R"("😀")",          R"("\ud83d\ude00")", R"("a\"b")",     R"("br{ce}[s],:")",
    R"("  spaced  ")", R"("\\")",           R"("\udc00")",   R"("")",
    R"("tab\tx")",     R"("\/")",           R"("CPP")",      R"("cpp")",
};
const char* const kScalars[] = {
    "0",        "-12.5e3",   "true",  "false",          "null",           R"("{[\"]}")",   R"("x, y: z")",
    R"("\\")",  R"("ключ")", R"("")", R"("  *.pad  ")", R"("日記*.txt")", R"("*.\u00e9")", R"("*.a")",
    R"("*.a")",
};
const char* const kSpaces[] = {"", " ", "\n", "\r\n", "\t", "  \n  "};

class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    std::string document() { return object(0, /*top=*/true); }

private:
    template <size_t N>
    const char* pick(const char* const (&items)[N]) {
        return items[std::uniform_int_distribution<size_t>(0, N - 1)(random_)];
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string space() { return pick(kSpaces); }

    std::string value(int depth) {
        const int kind = depth >= 3 ? 0 : below(4);
        if (kind == 1) return object(depth + 1, false);
        if (kind == 2) {
            std::string array = "[" + space();
            const int count = below(4);
            for (int i = 0; i < count; ++i) array += (i ? "," + space() : "") + value(depth + 1) + space();
            return array + "]";
        }
        return pick(kScalars);
    }

    std::string object(int depth, bool top) {
        std::string text = "{" + space();
        const int count = below(top ? 9 : 5);
        for (int i = 0; i < count; ++i) {
            if (i) text += "," + space();
            // The nested key takes an object most of the time, so that the
            // last-occurrence rule is exercised.
            const std::string key = pick(kKeys);
            const bool nested = key == R"("fileSets")" || key == R"("\u0066ileSets")";
            text += key + space() + ":" + space() + (nested && below(4) != 0 ? object(depth + 1, false) : value(depth));
        }
        return text + space() + "}";
    }

    std::mt19937 random_;
};

// A key as Python's json.dumps writes it (ASCII only, \uxxxx per UTF-16 unit).
std::string python_quoted(const QString& key) {
    std::string out = "\"";
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        switch (u) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (u < 0x20 || u > 0x7e) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(u));
                    out += escape;
                } else {
                    out += char(u);
                }
        }
    }
    return out + "\"";
}

std::string python_list(const QStringList& keys) {
    std::string out = "[";
    for (qsizetype i = 0; i < keys.size(); ++i) out += (i ? ", " : "") + python_quoted(keys[i]);
    return out + "]";
}

constexpr char kOracle[] = R"(import json, sys
class Obj(list):
    pass
nested = sys.argv[1]
for path in sys.argv[2:]:
    with open(path, 'rb') as f:
        top = json.loads(f.read().decode('utf-8'), object_pairs_hook=Obj)
    inner = []
    for key, value in top:
        if key == nested:
            inner = [k for k, _ in value] if isinstance(value, Obj) else []
    print(json.dumps([k for k, _ in top]))
    print(json.dumps(inner))
)";

TEST(JsonMembers, ListKeysInPythonsOrderAndValuesAsTheParsedObject) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    constexpr int kDocuments = 400;
    Generator generator(20240917);
    std::vector<std::string> documents;
    QStringList arguments{dir.filePath(QStringLiteral("oracle.py")), QStringLiteral("fileSets")};
    {
        QFile script(arguments[0]);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kOracle);
    }
    for (int i = 0; i < kDocuments; ++i) {
        documents.push_back(generator.document());
        const QString path = dir.filePath(QStringLiteral("%1.json").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(documents.back().data(), qint64(documents.back().size()));
        arguments.append(path);
    }

    QProcess oracle;
    oracle.start(python, arguments);
    ASSERT_TRUE(oracle.waitForFinished(120000)) << "python3 did not finish";
    ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
    const QList<QByteArray> lines = oracle.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2 * kDocuments);

    int nested_seen = 0;
    int compared = 0;
    for (int i = 0; i < kDocuments; ++i) {
        const QByteArray data = QByteArray::fromStdString(documents[size_t(i)]);
        ASSERT_FALSE(QJsonDocument::fromJson(data).isNull()) << documents[size_t(i)];
        const QStringList top = keys_of(data);
        const QStringList inner = keys_of(data, QStringLiteral("fileSets"));
        EXPECT_EQ(python_list(top), lines[2 * i].toStdString()) << documents[size_t(i)];
        EXPECT_EQ(python_list(inner), lines[2 * i + 1].toStdString()) << documents[size_t(i)];
        if (!inner.isEmpty()) ++nested_seen;
        // Qt 6.4 sorts an object's keys by code point but looks them up by
        // UTF-16 unit, so beside a key holding a lone surrogate its object
        // loses other keys; the parsed object is no oracle there.
        if (std::any_of(top.cbegin(), top.cend(), has_lone_surrogate) ||
            std::any_of(inner.cbegin(), inner.cend(), has_lone_surrogate)) {
            continue;
        }
        ++compared;
        for (const QString& nested : {QString(), QStringLiteral("fileSets")}) {
            EXPECT_EQ(sets_of(data, nested), sets_by_object(data, nested)) << documents[size_t(i)];
        }
    }
    // The generated documents do reach the nested branch.
    EXPECT_GT(nested_seen, kDocuments / 20);
    EXPECT_GT(compared, kDocuments / 2);
}

TEST(JsonMembers, ValuesAreTheRawTextTrimmed) {
    const QList<JsonMember> members =
        json_members_in_order("{ \"a\" :\r\n [ \"x\" , 1 ] ,\"b\":{\"c\":[]} , \"d\" : \"s,}\"\n}");
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[0].value, QByteArrayView("[ \"x\" , 1 ]"));
    EXPECT_EQ(members[1].value, QByteArrayView("{\"c\":[]}"));
    EXPECT_EQ(members[2].value, QByteArrayView("\"s,}\""));
    EXPECT_EQ(json_array_strings(R"([" a ", 1, ["no"], {"k": "no"}, "\u00e9", ""])"), (QStringList{" a ", "é", ""}));
    EXPECT_TRUE(json_array_strings(R"("not an array")").isEmpty());
}

TEST(JsonMembers, StopAtTheEndOfBrokenText) {
    EXPECT_EQ(keys_of(R"({"a": 1, "b)"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(keys_of(R"({"a\)"), QStringList{QStringLiteral("a")});
    EXPECT_EQ(keys_of("}}]]{\"x\":{"), QStringList{QStringLiteral("x")});
    EXPECT_EQ(json_members_in_order(R"({"a": [1, 2)").first().value, QByteArrayView("[1, 2"));
    EXPECT_TRUE(keys_of("").isEmpty());
    EXPECT_TRUE(json_array_strings("[\"open").size() == 1);
}

}  // namespace
