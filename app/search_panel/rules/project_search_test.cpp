// A project's "search.json" on real files: what each form of the file reads
// as (wrong types count as absent, the read cap, a FIFO or folder in its
// place), the last good rules of a file edited into a broken state, and the
// template, written once and never over anything already there.
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

#include "app/search_panel/rules/project_search.h"
#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/rule_files_test_support.h"
#include "qt_printers.h"
#include "tests/support/scratch_dir.h"

namespace zun_app::project_search {

void PrintTo(const Rules& rules, std::ostream* out) {
    *out << "{use_gitignore "
         << (rules.use_gitignore ? (*rules.use_gitignore ? "true" : "false") : "unset") << ", exclude ";
    ::PrintTo(rules.exclude, out);
    *out << ", restricted " << rules.restricted << ", only_sets ";
    ::PrintTo(rules.only_sets, out);
    *out << ", only_patterns ";
    ::PrintTo(rules.only_patterns, out);
    *out << ", no_extension " << rules.no_extension << ", file_sets [";
    for (const file_sets::UserSet& set : rules.file_sets) file_sets::PrintTo(set, out);
    *out << "]}";
}

}  // namespace zun_app::project_search

namespace {

namespace ps = zun_app::project_search;
using zun_app::file_sets::UserSet;

class ProjectSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_file_ = QFile::decodeName(QByteArray::fromStdString(dir_.path().string())) +
                        QStringLiteral("/Проект 文档/.zun/.zunproject");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(project_file_).absolutePath()));
    }
    QString rules_path() const { return ps::path_for(project_file_); }
    void put(const QByteArray& bytes) const {
        QFile file(rules_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    ScratchDir dir_;
    QString project_file_;
};

TEST_F(ProjectSearchTest, RulesFileLiesBesideTheProjectFile) {
    EXPECT_EQ(rules_path(), QFileInfo(project_file_).absolutePath() + QStringLiteral("/search.json"));
    EXPECT_EQ(ps::path_for(QStringLiteral("/p/.zun/../.zun/.zunproject")), QStringLiteral("/p/.zun/search.json"));
    EXPECT_EQ(sizeof ps::kTemplate - 1, 126u);
}

TEST_F(ProjectSearchTest, LoadCases) {
    enum class Put { Bytes, Missing, Fifo, Folder };
    struct Case {
        const char* name;
        Put put;
        QByteArray bytes;
        ps::Rules rules;
        bool exists;
        int error_line;  // -1: no error
        const char* error_message;
    };
    ps::Rules restricted_by_no_extension;
    restricted_by_no_extension.restricted = true;
    restricted_by_no_extension.no_extension = true;
    ps::Rules all_keys;
    all_keys.use_gitignore = false;
    all_keys.exclude = {"папка/", "  спереди", "сзади ", "文档/*.md", "\tשלום"};
    all_keys.restricted = true;
    all_keys.only_sets = {"cpp", " mine "};
    all_keys.only_patterns = {"*.md", "😀*.txt"};
    all_keys.file_sets = {{"zeta", {"*.z"}}, {"Документы", {"*.odt", "*.docx"}}, {"alpha", {"*.a"}}};
    ps::Rules use_gitignore;
    use_gitignore.use_gitignore = true;
    ps::Rules last_file_sets;
    last_file_sets.file_sets = {{"second", {"*.2"}}};
    const QByteArray at_cap = "{\"exclude\": [\"" + QByteArray(zun_app::rule_files::kMaxBytes - 18, 'x') + "\"]}\n";
    ps::Rules cap_rules;
    cap_rules.exclude = {QString(zun_app::rule_files::kMaxBytes - 18, u'x')};

    const Case cases[] = {
        {"no file", Put::Missing, {}, {}, false, -1, nullptr},
        {"an empty file", Put::Bytes, "", {}, true, -1, nullptr},
        {"blank lines only", Put::Bytes, "\r\n  \n", {}, true, -1, nullptr},
        {"the template", Put::Bytes, ps::kTemplate, {}, true, -1, nullptr},
        {"every key, CR LF and a byte order mark",
         Put::Bytes,
         "\xEF\xBB\xBF{\r\n \"useGitignore\": false,\r\n"
         " \"exclude\": [\"папка/\", \"   \", \"  спереди\", \"сзади \", 3, null, \"文档/*.md\", \"\\tשלום\"],\r\n"
         " \"only\": {\"sets\": [\"cpp\", \"\", \" mine \", 5], \"patterns\": [\" *.md \", \"\", \"😀*.txt\", []],"
         " \"noExtension\": false},\r\n"
         " \"fileSets\": {\"zeta\": [\"*.z\"], \"  \": [\"*.blank\"], \"Документы\": [\" *.odt\", \"\", \"*.docx\"],"
         " \"alpha\": [\"*.a\"]},\r\n"
         " \"unknown\": {\"kept\": \"out\"}\r\n}\r\n",
         all_keys,
         true,
         -1,
         nullptr},
        {"useGitignore true", Put::Bytes, "{\"useGitignore\": true}", use_gitignore, true, -1, nullptr},
        {"useGitignore null", Put::Bytes, "{\"useGitignore\": null}", {}, true, -1, nullptr},
        {"useGitignore as a string", Put::Bytes, "{\"useGitignore\": \"true\"}", {}, true, -1, nullptr},
        {"useGitignore as a number", Put::Bytes, "{\"useGitignore\": 1}", {}, true, -1, nullptr},
        {"exclude as a string", Put::Bytes, "{\"exclude\": \"build/\"}", {}, true, -1, nullptr},
        {"only as an array", Put::Bytes, "{\"only\": [\"cpp\"]}", {}, true, -1, nullptr},
        {"only sets as a string", Put::Bytes, "{\"only\": {\"sets\": \"cpp\"}}", {}, true, -1, nullptr},
        {"noExtension alone restricts",
         Put::Bytes,
         "{\"only\": {\"noExtension\": true}}",
         restricted_by_no_extension,
         true,
         -1,
         nullptr},
        {"noExtension as a string", Put::Bytes, "{\"only\": {\"noExtension\": \"true\"}}", {}, true, -1, nullptr},
        {"fileSets as an array", Put::Bytes, "{\"fileSets\": [\"a\"]}", {}, true, -1, nullptr},
        {"a second fileSets replaces the first",
         Put::Bytes,
         "{\"fileSets\": {\"first\": [\"*.1\"]}, \"exclude\": [], \"fileSets\": {\"second\": [\"*.2\"]}}",
         last_file_sets,
         true,
         -1,
         nullptr},
        {"exactly the cap", Put::Bytes, at_cap, cap_rules, true, -1, nullptr},
        {"one byte over the cap", Put::Bytes, at_cap + " ", {}, true, 0, "The file is larger than 1 MB"},
        {"a syntax error on line 3", Put::Bytes, "{\n  \"exclude\": [],\n  \"only\" {}\n}\n", {}, true, 3, nullptr},
        {"an array", Put::Bytes, "[]", {}, true, 1, "The file does not hold a JSON object"},
        {"a FIFO", Put::Fifo, {}, {}, true, 0, "not a regular file"},
        {"a folder", Put::Folder, {}, {}, true, 0, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(rules_path());
        QDir(rules_path()).removeRecursively();
        if (c.put == Put::Bytes) put(c.bytes);
        if (c.put == Put::Fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(rules_path()).constData(), 0600), 0);
        }
        if (c.put == Put::Folder) {
            ASSERT_TRUE(QDir().mkdir(rules_path()));
        }

        const ps::Loaded loaded = ps::load(project_file_);
        EXPECT_EQ(loaded.rules, c.rules);
        EXPECT_EQ(loaded.exists, c.exists);
        if (c.error_line < 0) {
            EXPECT_FALSE(loaded.error.has_value()) << loaded.error->message.toStdString();
            continue;
        }
        ASSERT_TRUE(loaded.error.has_value());
        EXPECT_EQ(loaded.error->file, QStringLiteral("search.json"));
        EXPECT_EQ(loaded.error->line, c.error_line);
        if (c.error_message != nullptr) {
            EXPECT_EQ(loaded.error->message, QString::fromUtf8(c.error_message));
        }
    }
}

// Good, then broken: the good rules stay in force and the error is
// reported; fixed again: the new rules. A project whose file never read
// gets empty rules with its error.
TEST_F(ProjectSearchTest, LastGoodRulesOutliveABrokenFile) {
    put("{\"exclude\": [\"good/\"]}");
    ps::InForce first = ps::project_rules(project_file_);
    EXPECT_FALSE(first.error.has_value());
    EXPECT_EQ(first.rules.exclude, QStringList{"good/"});

    put("{\n\n\n\n\n\n  \"exclude\" [\"half/\"]\n}\n");
    const ps::InForce broken = ps::project_rules(project_file_);
    ASSERT_TRUE(broken.error.has_value());
    EXPECT_EQ(broken.error->line, 7);
    EXPECT_EQ(broken.rules, first.rules);
    EXPECT_TRUE(ps::load(project_file_).rules.exclude.isEmpty());

    put("{\"exclude\": [\"fixed/\"]}");
    const ps::InForce fixed = ps::project_rules(project_file_);
    EXPECT_FALSE(fixed.error.has_value());
    EXPECT_EQ(fixed.rules.exclude, QStringList{"fixed/"});

    const QString other = project_file_ + QStringLiteral("-never-good/.zun/.zunproject");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    QFile broken_file(ps::path_for(other));
    ASSERT_TRUE(broken_file.open(QIODevice::WriteOnly));
    broken_file.write("{\"exclude\": ");
    broken_file.close();
    const ps::InForce never = ps::project_rules(other);
    ASSERT_TRUE(never.error.has_value());
    EXPECT_EQ(never.rules, ps::Rules{});
}

TEST_F(ProjectSearchTest, TemplateIsWrittenOnceAndReadsAsNoRules) {
    const QString fresh = QFile::decodeName(QByteArray::fromStdString(dir_.path().string())) +
                          QStringLiteral("/new project/.zun/.zunproject");
    QString error = QStringLiteral("untouched");
    const QString path = ps::ensure_template(fresh, &error);
    ASSERT_EQ(path, ps::path_for(fresh));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_EQ(contents(path), QByteArray(ps::kTemplate));
    EXPECT_EQ(QFileInfo(path).size(), 126);
    // Nothing but the file itself: no temporary sibling left behind.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"search.json"});
    const ps::Loaded loaded = ps::load(fresh);
    EXPECT_TRUE(loaded.exists);
    EXPECT_FALSE(loaded.error.has_value());
    EXPECT_FALSE(loaded.rules.restricted);
    EXPECT_FALSE(loaded.rules.use_gitignore.has_value());
}

TEST_F(ProjectSearchTest, TemplateNeverReplacesWhatIsThere) {
    const QByteArray mine = "{\"exclude\": [\"mine/\"]}\n";
    put(mine);
    const QDateTime before = QFileInfo(rules_path()).lastModified();
    EXPECT_EQ(ps::ensure_template(project_file_), rules_path());
    EXPECT_EQ(contents(rules_path()), mine);
    EXPECT_EQ(QFileInfo(rules_path()).lastModified(), before);

    // A link to nothing is left alone, and nothing appears where it points.
    QFile::remove(rules_path());
    const QString target = QFileInfo(rules_path()).absolutePath() + QStringLiteral("/elsewhere.json");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(rules_path()).constData()), 0);
    EXPECT_EQ(ps::ensure_template(project_file_), rules_path());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ProjectSearchTest, TemplateReportsAFolderItCannotMake) {
    const QString base = QFile::decodeName(QByteArray::fromStdString(dir_.path().string())) + QStringLiteral("/blocked");
    ASSERT_TRUE(QDir().mkpath(base));
    QFile in_the_way(base + QStringLiteral("/.zun"));
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    QString error;
    EXPECT_TRUE(ps::ensure_template(base + QStringLiteral("/.zun/.zunproject"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(base + "/.zun")));
    EXPECT_EQ(in_the_way.size(), 0);
}

// The project's folder is made, but the writer's temporary sibling would
// pass the longest path the system opens: the write fails, and says why.
TEST_F(ProjectSearchTest, TemplateReportsAFailedWrite) {
    QString own = QFile::decodeName(QByteArray::fromStdString(dir_.path().string()));
    while (own.size() < 4000) own += QLatin1Char('/') + QString(200, u'd');
    own += QLatin1Char('/') + QString(4064 - own.size(), u'e') + QStringLiteral("/.zun");
    ASSERT_EQ(own.size(), 4070);
    const QString project_file = own + QStringLiteral("/.zunproject");
    QString error;
    EXPECT_TRUE(ps::ensure_template(project_file, &error).isEmpty());
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_TRUE(error.contains(QStringLiteral("File name too long"))) << error.toStdString();
    EXPECT_TRUE(QDir(own).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

}  // namespace
