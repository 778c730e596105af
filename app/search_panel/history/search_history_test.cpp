// The history list and its file: pushing, the JSON form (read back by
// Python's json as an outside oracle), and reading, writing and deleting a
// real file, including files that must be left exactly as they are.
#include "app/search_panel/history/search_history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app::search_history {

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << '{' << entry.query.toStdString() << (entry.match_case ? " Aa" : "") << (entry.whole_word ? " W" : "")
         << (entry.regex ? " .*" : "") << '}';
}

namespace {

Entry query(const QString& text) { return Entry{text}; }

History numbered(int count, const QString& prefix = QStringLiteral("q")) {
    History history;
    for (int i = 0; i < count; ++i) history.append(query(prefix + QString::number(i)));
    return history;
}

// Texts a history must carry unchanged.
const History& real_texts() {
    static const History texts = {
        {QStringLiteral("TODO(перенос)"), true, false, false},
        {QStringLiteral("שלום עולם"), false, true, false},
        {QStringLiteral("😀 \\b(foo|bar)\\b 🎉"), false, false, true},
        {QStringLiteral("漢字かな混じり"), true, true, true},
        {QStringLiteral("line\r\nbreak \"quoted\" \\ tab\t"), false, false, false},
        {QString(100'000, QLatin1Char('x')), false, false, false},
    };
    return texts;
}

class HistoryFile : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("search-history.json")) const { return dir.filePath(name); }
    static void put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray bytes_of(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static mode_t mode_of(const QString& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode;
    }

    QTemporaryDir dir;
};

TEST(SearchHistory, PushedKeepsOneOfEachNewestFirst) {
    History history = pushed({}, query("alpha"));
    history = pushed(history, query("beta"));
    history = pushed(history, query("alpha"));
    EXPECT_EQ(history, (History{query("alpha"), query("beta")}));

    // The same query with other switches is another entry; case counts.
    history = pushed(history, Entry{"alpha", true});
    history = pushed(history, query("Alpha"));
    EXPECT_EQ(history, (History{query("Alpha"), Entry{"alpha", true}, query("alpha"), query("beta")}));

    // An old duplicate deeper in the list goes too.
    EXPECT_EQ(pushed({query("a"), query("b"), query("a")}, query("a")), (History{query("a"), query("b")}));

    History many;
    for (int i = 0; i < 65; ++i) many = pushed(many, query(QString::number(i)));
    ASSERT_EQ(many.size(), 64);
    EXPECT_EQ(many.front(), query("64"));
    EXPECT_EQ(many.back(), query("1")) << "the oldest fell off";
}

TEST(SearchHistory, FromJsonReadsWhatItCanAndRefusesNewerFormats) {
    const Entry a{"a"};
    struct Case {
        const char* json;
        std::optional<History> expected;
    };
    const Case cases[] = {
        {R"({})", History{}},
        {R"({"history": [{"query": "a"}]})", History{}},
        {R"({"version": "1", "history": [{"query": "a"}]})", History{}},
        {R"({"version": null, "history": [{"query": "a"}]})", History{}},
        {R"({"version": 2, "history": [{"query": "a"}]})", std::nullopt},
        {R"({"version": 1.5, "history": []})", std::nullopt},
        {R"({"version": 0, "history": [{"query": "a"}]})", History{a}},
        {R"({"version": 1, "history": {"query": "a"}})", History{}},
        {R"({"version": 1, "history": [{"query": ""}, {"query": 5}, {}, "a", ["a"], {"query": "a"}]})", History{a}},
        {R"({"version": 1, "history": [{"query": "b", "regex": true, "matchCase": "yes", "wholeWord": 1}]})",
         History{{"b", false, false, true}}},
        {R"({"version": 1, "history": [{"query": "c", "matchCase": true, "wholeWord": true}]})",
         History{{"c", true, true, false}}},
        {R"({"version": 1, "history": [{"query": "a"}, {"query": "a"}]})", History{a, a}},
    };
    for (const Case& c : cases) {
        const QJsonDocument document = QJsonDocument::fromJson(c.json);
        ASSERT_TRUE(document.isObject()) << c.json;
        EXPECT_EQ(from_json(document.object()), c.expected) << c.json;
    }
    EXPECT_EQ(from_json(QJsonValue()), History{});
    EXPECT_EQ(from_json(QJsonArray{1, 2}), History{});

    // Reading does not cut or de-duplicate.
    QJsonObject long_list = to_json(numbered(70));
    EXPECT_EQ(from_json(long_list)->size(), 70);
}

TEST(SearchHistory, JsonRoundTripKeepsRealText) {
    const QJsonObject object = to_json(real_texts());
    EXPECT_EQ(object.value("version").toInt(), 1);
    EXPECT_EQ(object.value("history").toArray().size(), real_texts().size());
    EXPECT_EQ(from_json(object), real_texts());
}

// Python's json reads the written file back to the same entries, and every
// object's keys stand in ascending order.
TEST_F(HistoryFile, PythonReadsTheWrittenFileBack) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "no python3";
    const History history = real_texts();
    ASSERT_TRUE(save(path(), history));

    const char* script = R"(
import json, sys
def ordered(pairs):
    keys = [k for k, _ in pairs]
    if keys != sorted(keys):
        sys.exit("keys out of order: %r" % keys)
    return dict(pairs)
with open(sys.argv[1], encoding="utf-8") as f:
    data = json.load(f, object_pairs_hook=ordered)
assert data["version"] == 1 and isinstance(data["version"], int)
out = [[e["query"], e["matchCase"], e["wholeWord"], e["regex"]] for e in data["history"]]
sys.stdout.write(json.dumps(out))
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path()});
    ASSERT_TRUE(process.waitForFinished(120'000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    History seen;
    for (const QJsonValue& row : rows) {
        const QJsonArray r = row.toArray();
        seen.append({r[0].toString(), r[1].toBool(), r[2].toBool(), r[3].toBool()});
    }
    EXPECT_EQ(seen, history);
    EXPECT_TRUE(bytes_of(path()).contains("\n    ")) << "indented";
}

TEST_F(HistoryFile, LoadReadsGoodFilesAndEmptiesBadOnes) {
    const QByteArray good = QJsonDocument(to_json({query("a")})).toJson();
    QByteArray exactly_cap = good;
    exactly_cap.insert(1, QByteArray(kMaxFileBytes - good.size(), ' '));
    QByteArray over_cap = good;
    over_cap.insert(1, QByteArray(kMaxFileBytes + 1 - good.size(), ' '));
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<History> expected;
    };
    const Case cases[] = {
        {"good", good, History{query("a")}},
        {"with a byte order mark", "\xEF\xBB\xBF" + good, History{query("a")}},
        {"CR LF line ends", QByteArray(good).replace("\n", "\r\n"), History{query("a")}},
        {"exactly 1 MiB", exactly_cap, History{query("a")}},
        {"one byte over 1 MiB", over_cap, History{}},
        {"2 MiB", QByteArray(2 << 20, ' ') + good, History{}},
        {"empty", "", History{}},
        {"broken", R"({"version": 1, "history": [{"query": "a"})", History{}},
        {"an array", "[1, 2]", History{}},
        {"a newer version", R"({"version": 2, "history": []})", std::nullopt},
    };
    for (const Case& c : cases) {
        put(path(), c.bytes);
        EXPECT_EQ(load(path()), c.expected) << c.name;
    }
    ASSERT_EQ(exactly_cap.size(), kMaxFileBytes);
    EXPECT_EQ(load(path("missing.json")), History{});
    EXPECT_EQ(load(path("no-folder/search-history.json")), History{});
}

TEST_F(HistoryFile, SaveCreatesAPrivateFileInPrivateFolders) {
    const QString nested = path("Pellor/Zun/search-history.json");
    ASSERT_TRUE(save(nested, {query("token=s3cr3t")}));
    EXPECT_EQ(mode_of(nested) & 07777, 0600u);
    EXPECT_EQ(mode_of(path("Pellor/Zun")) & 07777, 0700u);
    EXPECT_EQ(mode_of(path("Pellor")) & 07777, 0700u);
    EXPECT_EQ(load(nested), History{query("token=s3cr3t")});
    EXPECT_TRUE(QDir(path("Pellor/Zun")).entryList(QDir::Hidden | QDir::Files).size() == 1) << "no temporary left";

    // An existing file keeps the mode its owner gave it.
    put(path(), "");
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(save(path(), {query("a")}, false));
    EXPECT_EQ(mode_of(path()) & 07777, 0644u);
    EXPECT_EQ(load(path()), History{query("a")});
}

TEST_F(HistoryFile, SaveAndEraseWriteThroughALink) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("synced"));
    const QString target = path("synced/history.json");
    ASSERT_TRUE(save(target, {query("old")}));
    ASSERT_TRUE(QFile::link(target, path()));

    ASSERT_TRUE(save(path(), {query("new")}));
    EXPECT_TRUE(S_ISLNK(mode_of(path()))) << "the link stays a link";
    EXPECT_EQ(load(target), History{query("new")});

    erase(path());
    EXPECT_TRUE(S_ISLNK(mode_of(path())));
    EXPECT_FALSE(QFileInfo::exists(target)) << "the queries are gone";
    EXPECT_EQ(load(path()), History{});
}

TEST_F(HistoryFile, FilesItCannotReadAreNeverReplacedOrDeleted) {
    // A newer program's file.
    const QByteArray newer = R"({"version": 2, "history": [{"query": "kept", "pinned": true}]})";
    put(path(), newer);
    EXPECT_FALSE(save(path(), {query("a")}));
    erase(path());
    EXPECT_EQ(bytes_of(path()), newer);

    // A FIFO: opening it for a blocking read would hang.
    const QString fifo = path("fifo.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(load(fifo), std::nullopt);
    EXPECT_FALSE(save(fifo, {query("a")}));
    erase(fifo);
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));

    // A folder.
    const QString folder = path("folder.json");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.json"));
    put(folder + "/inside", "x");
    EXPECT_EQ(load(folder), std::nullopt);
    EXPECT_FALSE(save(folder, {query("a")}));
    erase(folder);
    EXPECT_TRUE(S_ISDIR(mode_of(folder)));
    EXPECT_EQ(bytes_of(folder + "/inside"), "x");

    // A file its owner may not read (root reads every file).
    if (::geteuid() != 0) {
        const QString locked = path("locked.json");
        put(locked, "{}");
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
        EXPECT_EQ(load(locked), std::nullopt);
        EXPECT_FALSE(save(locked, {query("a")}));
        erase(locked);
        EXPECT_TRUE(QFileInfo::exists(locked));
    }
}

TEST_F(HistoryFile, SaveReplacesAFileItCouldNotMakeSenseOf) {
    put(path(), "not json at all");
    ASSERT_TRUE(save(path(), {query("a")}));
    EXPECT_EQ(load(path()), History{query("a")});
    erase(path());
    EXPECT_FALSE(QFileInfo::exists(path()));
    erase(path());  // nothing there: nothing happens
}

TEST(SearchHistory, FileLivesInTheLocalDataFolder) {
    EXPECT_EQ(file_path(), QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                               "/search-history.json");
    EXPECT_TRUE(file_path().endsWith("/Pellor/Zun/search-history.json")) << file_path().toStdString();
}

}  // namespace
}  // namespace zun_app::search_history
