// The readers shared by every rule file: the capped plain read (missing,
// empty, byte order mark, the cap exactly and one byte over, a sparse
// multi-gigabyte file, a FIFO and a folder refused at once), the JSON-object
// read with the line of its error, and the two list readers.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include "app/search_panel/rules/rule_file_readers.h"
#include "qt_printers.h"
#include "scratch_dir.h"

namespace {

using namespace zun_app::rule_files;
using zun_app::file_sets::UserSet;

QString q(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

struct ReadCase {
    const char* name;
    std::function<std::filesystem::path(const ScratchDir&)> make;
    bool exists;
    QByteArray data;    // when there is no error
    const char* error;  // expected message, or null
};

TEST(RuleFileReaders, ReadFileCases) {
    const std::string cap(size_t(kMaxBytes), 'x');
    const ReadCase cases[] = {
        {"missing", [](const ScratchDir& d) { return d.path("none"); }, false, {}, nullptr},
        {"link to nothing",
         [](const ScratchDir& d) {
             std::filesystem::create_symlink(d.path("gone"), d.path("link"));
             return d.path("link");
         },
         false,
         {},
         nullptr},
        {"empty", [](const ScratchDir& d) { return d.write("f", ""); }, true, "", nullptr},
        {"only a byte order mark", [](const ScratchDir& d) { return d.write("f", "\xEF\xBB\xBF"); }, true, "", nullptr},
        {"byte order mark dropped, CR LF kept",
         [](const ScratchDir& d) {
             return d.write("f",
                            "\xEF\xBB\xBF"
                            "ключ\r\n");
         },
         true, "ключ\r\n", nullptr},
        {"a mark later is text", [](const ScratchDir& d) { return d.write("f", "a\xEF\xBB\xBF"); }, true,
         "a\xEF\xBB\xBF", nullptr},
        {"exactly the cap", [&](const ScratchDir& d) { return d.write("f", cap); }, true,
         QByteArray::fromStdString(cap), nullptr},
        {"one byte over the cap",
         [&](const ScratchDir& d) { return d.write("f", cap + "y"); },
         true,
         {},
         "The file is larger than 1 MB"},
        {"a sparse 4 GiB file",
         [](const ScratchDir& d) {
             const auto p = d.write("f", "");
             std::filesystem::resize_file(p, 4ull << 30);
             return p;
         },
         true,
         {},
         "The file is larger than 1 MB"},
        {"a FIFO",
         [](const ScratchDir& d) {
             ::mkfifo(d.path("fifo").c_str(), 0600);
             return d.path("fifo");
         },
         true,
         {},
         "not a regular file"},
        {"a folder",
         [](const ScratchDir& d) {
             std::filesystem::create_directory(d.path("dir"));
             return d.path("dir");
         },
         true,
         {},
         "not a regular file"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const Read read = read_file(q(c.make(dir)), QStringLiteral("rules.txt"));
        EXPECT_EQ(read.exists, c.exists);
        if (c.error == nullptr) {
            EXPECT_FALSE(read.error.has_value());
            EXPECT_EQ(read.data, c.data);
        } else {
            ASSERT_TRUE(read.error.has_value());
            EXPECT_EQ(read.error->file, QStringLiteral("rules.txt"));
            EXPECT_EQ(read.error->line, 0);
            EXPECT_EQ(read.error->message, QString::fromUtf8(c.error));
            EXPECT_TRUE(read.data.isEmpty());
        }
    }
}

TEST(RuleFileReaders, BytesReadKeepTheMark) {
    ScratchDir dir;
    const Read read = read_file_bytes(q(dir.write("f", "\xEF\xBB\xBF{}")), QStringLiteral("f"));
    EXPECT_EQ(read.data, QByteArray("\xEF\xBB\xBF{}"));
}

TEST(RuleFileReaders, JsonObjectCases) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;  // 0: no error
        const char* message;
        int members;
    };
    const Case cases[] = {
        {"error on the third line", "{\n  \"a\": [1],\n  \"b\" [2]\n}\n", 3, nullptr, 0},
        {"CR LF lines count once", "{\r\n\"a\": 1\r\n\"b\": 2\r\n}", 3, nullptr, 0},
        {"error at the end counts every line", "{\n\"a\": 1,\n", 3, nullptr, 0},
        {"an array", "[]", 1, "The file does not hold a JSON object", 0},
        {"an array of objects", "[{\"a\": [\"*.a\"]}]", 1, "The file does not hold a JSON object", 0},
        {"blank", " \n\t\r\n", 0, nullptr, 0},
        {"mark then object", "\xEF\xBB\xBF{\"α\": [\"*.ω\"]}", 0, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const JsonRead read = read_json_object(q(dir.write("f.json", c.bytes.toStdString())), QStringLiteral("f.json"));
        EXPECT_TRUE(read.exists);
        if (c.line == 0) {
            EXPECT_FALSE(read.error.has_value());
            EXPECT_EQ(read.object.size(), c.members);
            continue;
        }
        ASSERT_TRUE(read.error.has_value());
        EXPECT_EQ(read.error->file, QStringLiteral("f.json"));
        EXPECT_EQ(read.error->line, c.line);
        EXPECT_FALSE(read.error->message.isEmpty());
        if (c.message != nullptr) {
            EXPECT_EQ(read.error->message, QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(read.object.isEmpty());
        EXPECT_TRUE(read.data.isEmpty());
    }
    ScratchDir dir;
    const JsonRead missing = read_json_object(q(dir.path("none.json")), QStringLiteral("none.json"));
    EXPECT_FALSE(missing.exists);
    EXPECT_FALSE(missing.error.has_value());
}

QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

TEST(RuleFileReaders, PatternsOfKeepStringsOnly) {
    const QJsonObject object =
        parse(R"({"p": [" *.cpp ", 5, "", "  ", "*.h", "*.h", null, {"x": 1}, ["*.c"], "日記*.txt"],
                                        "s": "*.cpp"})");
    EXPECT_EQ(patterns_of(object.value("p")), QStringList({QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                                           QStringLiteral("*.h"), QStringLiteral("日記*.txt")}));
    EXPECT_TRUE(patterns_of(object.value("s")).isEmpty());
    EXPECT_TRUE(patterns_of(object.value("missing")).isEmpty());
}

// Qt 6.4's reader keeps the value of the last of two equal keys; the set
// then sits where the name first appears.
TEST(RuleFileReaders, RepeatedKeyTakesTheLastValueAtTheFirstPlace) {
    const QByteArray text = R"({"a": ["first"], "b": [], "a": ["second"]})";
    const QJsonObject object = parse(text);
    ASSERT_EQ(object.value("a").toArray().size(), 1);
    EXPECT_EQ(object.value("a").toArray().first().toString(), QStringLiteral("second"));
    const QList<UserSet> sets = sets_of(text);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0], (UserSet{QStringLiteral("a"), {QStringLiteral("second")}}));
    EXPECT_EQ(sets[1], (UserSet{QStringLiteral("b"), {}}));
}

TEST(RuleFileReaders, SetsOfFollowTheText) {
    struct Case {
        const char* name;
        QByteArray text;
        QString nested;
        QList<UserSet> sets;
    };
    const Case cases[] = {
        {"file order, not alphabetical; a blank name skipped; non-strings dropped",
         R"({"zeta": ["*.z"], "alpha": ["*.a"], "   ": ["*.x"], "Mid": [1, "", " *.m "]})",
         {},
         {{"zeta", {"*.z"}}, {"alpha", {"*.a"}}, {"Mid", {"*.m"}}}},
        {"a name is trimmed, its value found under the name as written",
         R"({" padded ": ["*.p"], "\u00e9t\u00e9": ["*.été"], "😀": ["😀*"]})",
         {},
         {{"padded", {"*.p"}}, {"été", {"*.été"}}, {"😀", {"😀*"}}}},
        {"nested: the last object under the key wins",
         R"({"fileSets": {"x": ["1"]}, "other": {"y": []}, "fileSets": {"zeta": ["*.z"], "alpha": []}})",
         QStringLiteral("fileSets"),
         {{"zeta", {"*.z"}}, {"alpha", {}}}},
        {"nested: a later value that is no object leaves no sets",
         R"({"fileSets": {"x": ["1"]}, "fileSets": 3})",
         QStringLiteral("fileSets"),
         {}},
        {"nested: keys deeper down are not sets",
         R"({"fileSets": {"a": ["*.a"], "b": {"c": ["*.c"]}}, "c": {"d": []}})",
         QStringLiteral("fileSets"),
         {{"a", {"*.a"}}, {"b", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(parse(c.text).isEmpty());
        EXPECT_EQ(sets_of(c.text, c.nested), c.sets);
    }
}

}  // namespace
