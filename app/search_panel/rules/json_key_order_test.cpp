// The key order of JSON objects against Python's json module (which hands
// an object's members over in the order of the text, repeats included) on
// generated documents: escaped and non-ASCII keys, strings full of brackets
// and quotes, nested objects and arrays, repeated keys, the nested key
// written twice and in escaped form.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/search_panel/rules/json_key_order.h"
#include "qt_printers.h"

namespace {

using zun_app::rule_files::json_keys_in_order;

const char* const kKeys[] = {
    R"("a")",          R"("set")",         R"("fileSets")",       R"("\u0066ileSets")", R"("Notes")",
    R"("з\u0430метки")", R"("日記")",        R"("עברית ملاحظات")",  R"("😀")",             R"("\ud83d\ude00")",
    R"("a\"b")",       R"("br{ce}[s],:")", R"("  spaced  ")",     R"("\\")",            R"("\udc00")",
    R"("")",           R"("tab\tx")",      R"("\/")",             R"("CPP")",           R"("cpp")",
};
const char* const kScalars[] = {
    "0", "-12.5e3", "true", "false", "null", R"("{[\"]}")", R"("x, y: z")", R"("\\")", R"("ключ")", R"("")",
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

TEST(JsonKeyOrder, ListsKeysInTheOrderPythonReadsThem) {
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
    for (int i = 0; i < kDocuments; ++i) {
        const QByteArray data = QByteArray::fromStdString(documents[size_t(i)]);
        const QStringList top = json_keys_in_order(data);
        const QStringList inner = json_keys_in_order(data, QStringLiteral("fileSets"));
        EXPECT_EQ(python_list(top), lines[2 * i].toStdString()) << documents[size_t(i)];
        EXPECT_EQ(python_list(inner), lines[2 * i + 1].toStdString()) << documents[size_t(i)];
        if (!inner.isEmpty()) ++nested_seen;
    }
    // The generated documents do reach the nested branch.
    EXPECT_GT(nested_seen, kDocuments / 20);
}

TEST(JsonKeyOrder, StopsAtTheEndOfBrokenText) {
    EXPECT_EQ(json_keys_in_order(R"({"a": 1, "b)"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(json_keys_in_order(R"({"a\)"), QStringList{QStringLiteral("a")});
    EXPECT_EQ(json_keys_in_order("}}]]{\"x\":{"), QStringList{QStringLiteral("x")});
    EXPECT_TRUE(json_keys_in_order("").isEmpty());
}

}  // namespace
