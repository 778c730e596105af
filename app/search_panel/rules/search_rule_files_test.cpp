// The global rule files on real files in a configuration folder of the
// test's own: reading (factory content, CR LF, the cap, JSON errors, a FIFO
// or folder in a file's place), the fixed text forms byte for byte, links
// kept, the watcher (saves by rename, bursts read once, errors reported
// once), default copies and the factory reset.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/rule_file_text.h"
#include "app/search_panel/rules/rule_files_test_support.h"
#include "editor/workspace/rules/root_rules.h"
#include "qt_printers.h"

namespace {

using zun_app::RuleFile;
using zun_app::RuleFileError;
using zun_app::SearchRuleFiles;
using zun_app::file_sets::UserSet;

const QStringList kFactory = {".git/",  ".idea/",     ".vs/",          ".claude/",           ".codex/",
                              "build/", "build_log/", "node_modules/", "cmake-build-debug/", "cmake-build-release/"};

class SearchRuleFilesTest : public zun_test::RuleFilesTest {
protected:
    QTimer* reread_timer() { return files().findChild<QTimer*>(QStringLiteral("ruleFilesReread")); }

    // Lets every notification of what the test did so far arrive and be
    // read: a marker file made and removed, then the one re-read after it.
    void settle() {
        QTimer* timer = reread_timer();
        ASSERT_NE(timer, nullptr);
        QSignalSpy rereads(timer, &QTimer::timeout);
        const QString marker = folder() + QStringLiteral("/settle.marker");
        put(marker, "x");
        QFile::remove(marker);
        ASSERT_TRUE(zun_test::wait_until([&] { return rereads.count() >= 1 && !timer->isActive(); },
                                         zun_test::kWatchTimeoutMs));
    }
};

TEST_F(SearchRuleFilesTest, FactoryExcludesAreTheEngineTable) {
    EXPECT_EQ(zun_app::factory_excludes(), kFactory);
    ASSERT_EQ(size_t(kFactory.size()), editor::kDefaultExcludes.size());
    EXPECT_EQ(files().excludes(), kFactory);
    EXPECT_TRUE(files().stored_sets().isEmpty());
}

// Each case starts from known content, so that a failing read shows that
// the previous content is kept.
TEST_F(SearchRuleFilesTest, ReadingCases) {
    enum class Put { Bytes, Missing, Fifo, Folder };
    struct Case {
        const char* name;
        RuleFile file;
        Put put;
        QByteArray bytes;
        QStringList excludes;  // for Excludes when there is no error
        QList<UserSet> sets;   // for FileSets when there is no error
        int error_line;        // -1: no error
        const char* error_message;
    };
    const QByteArray cap_line = QByteArray(zun_app::rule_files::kMaxBytes - 1, 'x') + '\n';
    const Case cases[] = {
        {"missing exclude file", RuleFile::Excludes, Put::Missing, {}, kFactory, {}, -1, nullptr},
        {"empty exclude file", RuleFile::Excludes, Put::Bytes, "", {}, {}, -1, nullptr},
        {"CR LF line", RuleFile::Excludes, Put::Bytes, "only/\r\n", {"only/"}, {}, -1, nullptr},
        {"BOM, blank, comment and spaces kept",
         RuleFile::Excludes,
         Put::Bytes,
         "\xEF\xBB\xBF"
         "a/\n\n# note\n  spaced  \nlast",
         {"a/", "", "# note", "  spaced  ", "last"},
         {},
         -1,
         nullptr},
        {"non-ASCII lines",
         RuleFile::Excludes,
         Put::Bytes,
         "日本語/\nשלום/\r\n😀*.tmp\n",
         {"日本語/", "שלום/", "😀*.tmp"},
         {},
         -1,
         nullptr},
        {"exactly the cap",
         RuleFile::Excludes,
         Put::Bytes,
         cap_line,
         {QString(cap_line.size() - 1, u'x')},
         {},
         -1,
         nullptr},
        {"one byte over the cap",
         RuleFile::Excludes,
         Put::Bytes,
         cap_line + "y",
         {},
         {},
         0,
         "The file is larger than 1 MB"},
        {"a FIFO for excludes", RuleFile::Excludes, Put::Fifo, {}, {}, {}, 0, "not a regular file"},
        {"missing file sets", RuleFile::FileSets, Put::Missing, {}, {}, {}, -1, nullptr},
        {"empty file sets", RuleFile::FileSets, Put::Bytes, "", {}, {}, -1, nullptr},
        {"sets in file order",
         RuleFile::FileSets,
         Put::Bytes,
         "{\r\n  \"zeta\": [\"*.z\"],\r\n  \"  \": [\"*.s\"],\r\n  \"alpha\": [\" *.a \", 7, \"\"]\r\n}\r\n",
         {},
         {{"zeta", {"*.z"}}, {"alpha", {"*.a"}}},
         -1,
         nullptr},
        {"JSON error on line 3",
         RuleFile::FileSets,
         Put::Bytes,
         "{\n  \"a\": [\"*.a\"],\n  \"b\" [\"*.b\"]\n}\n",
         {},
         {},
         3,
         nullptr},
        {"an array", RuleFile::FileSets, Put::Bytes, "[]", {}, {}, 1, "The file does not hold a JSON object"},
        {"a folder for file sets", RuleFile::FileSets, Put::Folder, {}, {}, {}, 0, "not a regular file"},
        {"a FIFO for file sets", RuleFile::FileSets, Put::Fifo, {}, {}, {}, 0, "not a regular file"},
    };
    const QStringList known_excludes{"known/"};
    const QList<UserSet> known_sets{{"known", {"*.k"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(files().write_excludes(known_excludes));
        ASSERT_TRUE(files().write_sets(known_sets));
        const QString target = path(c.file);
        QFile::remove(target);
        if (c.put == Put::Bytes) put(target, c.bytes);
        if (c.put == Put::Fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        }
        if (c.put == Put::Folder) {
            ASSERT_TRUE(QDir().mkdir(target));
        }

        QSignalSpy failed(&files(), &SearchRuleFiles::readFailed);
        files().read(c.file);
        if (c.error_line < 0) {
            EXPECT_FALSE(files().error(c.file).has_value());
            EXPECT_TRUE(failed.isEmpty());
            if (c.file == RuleFile::Excludes) {
                EXPECT_EQ(files().excludes(), c.excludes);
            } else {
                EXPECT_EQ(files().stored_sets(), c.sets);
            }
        } else {
            const std::optional<RuleFileError> error = files().error(c.file);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->file, SearchRuleFiles::file_name(c.file));
            EXPECT_EQ(error->line, c.error_line);
            if (c.error_message != nullptr) {
                EXPECT_EQ(error->message, QString::fromUtf8(c.error_message));
            }
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(failed.first().first().value<RuleFileError>(), *error);
            EXPECT_EQ(files().excludes(), known_excludes);
            EXPECT_EQ(files().stored_sets(), known_sets);
        }
        if (c.put == Put::Folder) QDir(target).removeRecursively();
        QFile::remove(target);
        files().reload();
    }
}

TEST_F(SearchRuleFilesTest, WritesSetsByteForByte) {
    const QList<UserSet> sets{
        {"Notes", {"*.заметки", " 日記 *.txt ", "", "ملاحظات.md", "😀.log", "say \"hi\"\\*.txt", "  *.n"}},
        {"cpp", {"*.cc"}},
        {"apple", {"*.swift", "*.m"}},
        {"CPP", {"*.cpp", "*.hpp"}},
        {" Empty ", {}},
        {"   ", {"*.skipped"}},
    };
    ASSERT_TRUE(files().write_sets(sets));
    const QByteArray expected = contents(QStringLiteral(ZUN_RULES_TESTDATA "/file_sets_written.json"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(contents(path(RuleFile::FileSets)), expected);
    // Read back: the second "cpp" line wins, at the first one's place.
    const QList<UserSet> read_back{
        {"cpp", {"*.cpp", "*.hpp"}},
        {"apple", {"*.swift", "*.m"}},
        {"Empty", {}},
        {"Notes", {"*.заметки", "日記 *.txt", "ملاحظات.md", "😀.log", "say \"hi\"\\*.txt", "*.n"}}};
    EXPECT_EQ(files().stored_sets(), read_back);
}

TEST_F(SearchRuleFilesTest, EmptyContentWritesTheShortestForms) {
    ASSERT_TRUE(files().write_sets({}));
    EXPECT_EQ(contents(path(RuleFile::FileSets)), QByteArray("{}\n"));
    ASSERT_TRUE(files().write_excludes({}));
    EXPECT_TRUE(QFileInfo::exists(path(RuleFile::Excludes)));
    EXPECT_EQ(QFileInfo(path(RuleFile::Excludes)).size(), 0);
    EXPECT_TRUE(files().excludes().isEmpty());
    ASSERT_TRUE(files().write_excludes({"a/", "", "  # kept  ", "שלום/"}));
    EXPECT_EQ(contents(path(RuleFile::Excludes)), QByteArray("a/\n\n  # kept  \nשלום/\n"));
}

// A rule file kept in a dotfiles checkout and linked into place.
TEST_F(SearchRuleFilesTest, ALinkedRuleFileStaysALink) {
    QTemporaryDir dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("file-sets.json"));
    put(target, "{}\n");
    ASSERT_TRUE(QFile::link(target, path(RuleFile::FileSets)));
    ASSERT_TRUE(files().write_sets({{"mine", {"*.m"}}}));
    EXPECT_EQ(QFileInfo(path(RuleFile::FileSets)).symLinkTarget(), target);
    EXPECT_EQ(contents(target), QByteArray("{\n  \"mine\": [\"*.m\"]\n}\n"));
    EXPECT_EQ(files().stored_sets(), (QList<UserSet>{{"mine", {"*.m"}}}));
}

TEST_F(SearchRuleFilesTest, AFailedWriteKeepsTheContent) {
    ASSERT_TRUE(files().write_excludes({"kept/"}));
    // A link into a folder that does not exist: readable as missing, not writable.
    QFile::remove(path(RuleFile::Excludes));
    ASSERT_TRUE(QFile::link(folder() + QStringLiteral("/no/such/folder/x"), path(RuleFile::Excludes)));
    EXPECT_FALSE(files().write_excludes({"lost/"}));
    EXPECT_EQ(files().excludes(), QStringList{"kept/"});
    EXPECT_TRUE(files().ensure_file(RuleFile::Excludes).isEmpty());
}

TEST_F(SearchRuleFilesTest, EnsureFileWritesTheCurrentContentOnce) {
    const QString made = files().ensure_file(RuleFile::Excludes);
    EXPECT_EQ(made, path(RuleFile::Excludes));
    EXPECT_EQ(contents(made), zun_app::rule_files::exclude_text(kFactory));
    put(made, "mine/\n");
    EXPECT_EQ(files().ensure_file(RuleFile::Excludes), made);
    EXPECT_EQ(contents(made), QByteArray("mine/\n"));
    EXPECT_EQ(contents(files().ensure_file(RuleFile::FileSets)), QByteArray("{}\n"));
}

TEST_F(SearchRuleFilesTest, DefaultCopies) {
    // Missing file: the current content is saved.
    EXPECT_FALSE(files().has_default(RuleFile::Excludes));
    EXPECT_FALSE(files().restore_default(RuleFile::Excludes));
    EXPECT_FALSE(QFileInfo::exists(path(RuleFile::Excludes)));
    ASSERT_TRUE(files().save_default(RuleFile::Excludes));
    EXPECT_EQ(contents(files().default_path(RuleFile::Excludes)), zun_app::rule_files::exclude_text(kFactory));

    // An existing file is copied byte for byte, mark and CR LF included.
    const QByteArray own =
        "\xEF\xBB\xBF"
        "ours/\r\n日本/\r\n";
    put(path(RuleFile::Excludes), own);
    files().read(RuleFile::Excludes);
    ASSERT_TRUE(files().save_default(RuleFile::Excludes));
    EXPECT_TRUE(files().has_default(RuleFile::Excludes));
    EXPECT_EQ(contents(files().default_path(RuleFile::Excludes)), own);

    ASSERT_TRUE(files().write_excludes({"changed/"}));
    ASSERT_TRUE(files().restore_default(RuleFile::Excludes));
    EXPECT_EQ(contents(path(RuleFile::Excludes)), own);
    EXPECT_EQ(files().excludes(), (QStringList{"ours/", "日本/"}));

    // The factory reset removes the file and keeps the default copy.
    ASSERT_TRUE(files().reset_factory(RuleFile::Excludes));
    EXPECT_FALSE(QFileInfo::exists(path(RuleFile::Excludes)));
    EXPECT_EQ(files().excludes(), kFactory);
    EXPECT_TRUE(files().has_default(RuleFile::Excludes));
    EXPECT_TRUE(files().reset_factory(RuleFile::Excludes));  // already missing
}

// A file over the cap is never saved or restored as a cut copy.
TEST_F(SearchRuleFilesTest, OversizeFilesAreNotCopied) {
    const QByteArray big(zun_app::rule_files::kMaxBytes + 1, 'b');
    put(path(RuleFile::FileSets), big);
    QSignalSpy failed(&files(), &SearchRuleFiles::readFailed);
    EXPECT_FALSE(files().save_default(RuleFile::FileSets));
    EXPECT_FALSE(files().has_default(RuleFile::FileSets));
    ASSERT_TRUE(files().error(RuleFile::FileSets).has_value());
    EXPECT_EQ(files().error(RuleFile::FileSets)->message, QStringLiteral("The file is larger than 1 MB"));
    EXPECT_EQ(failed.count(), 1);

    put(path(RuleFile::FileSets), "{}\n");
    files().read(RuleFile::FileSets);
    put(files().default_path(RuleFile::FileSets), big);
    EXPECT_FALSE(files().restore_default(RuleFile::FileSets));
    EXPECT_EQ(contents(path(RuleFile::FileSets)), QByteArray("{}\n"));
}

TEST_F(SearchRuleFilesTest, ResetOfALinkLeavesItsTarget) {
    QTemporaryDir dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("excludes"));
    put(target, "dotfiles/\n");
    ASSERT_TRUE(QFile::link(target, path(RuleFile::Excludes)));
    files().read(RuleFile::Excludes);
    EXPECT_EQ(files().excludes(), QStringList{"dotfiles/"});
    ASSERT_TRUE(files().reset_factory(RuleFile::Excludes));
    EXPECT_EQ(files().excludes(), kFactory);
    EXPECT_EQ(contents(target), QByteArray("dotfiles/\n"));
}

TEST_F(SearchRuleFilesTest, ASaveByRenameIsSeenAndEditsAfterItToo) {
    settle();
    QSignalSpy changed(&files(), &SearchRuleFiles::changed);
    const QString temp = folder() + QStringLiteral("/.file-sets.json.tmp");
    put(temp, R"({"renamed": ["*.r"]})");
    ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path(RuleFile::FileSets)).constData()),
              0);
    ASSERT_TRUE(zun_test::wait_until([&] { return !changed.isEmpty(); }, zun_test::kWatchTimeoutMs));
    EXPECT_EQ(changed.first().first().value<RuleFile>(), RuleFile::FileSets);
    EXPECT_EQ(files().stored_sets(), (QList<UserSet>{{"renamed", {"*.r"}}}));

    // Written in place now: only a watch on the file itself sees this.
    put(path(RuleFile::FileSets), R"({"in place": ["*.i"]})");
    ASSERT_TRUE(zun_test::wait_until([&] { return changed.count() >= 2; }, zun_test::kWatchTimeoutMs));
    EXPECT_EQ(files().stored_sets(), (QList<UserSet>{{"in place", {"*.i"}}}));
}

TEST_F(SearchRuleFilesTest, ABurstOfWritesIsReadOnce) {
    ASSERT_TRUE(files().write_sets({{"first", {"*.1"}}}));
    settle();
    QSignalSpy rereads(reread_timer(), &QTimer::timeout);
    QSignalSpy changed(&files(), &SearchRuleFiles::changed);
    put(path(RuleFile::FileSets), R"({"second": ["*.2"]})");
    put(path(RuleFile::FileSets), R"({"third": ["*.3"]})");
    ASSERT_TRUE(zun_test::wait_until([&] { return !rereads.isEmpty(); }, zun_test::kWatchTimeoutMs));
    EXPECT_EQ(files().stored_sets(), (QList<UserSet>{{"third", {"*.3"}}}));
    EXPECT_EQ(changed.count(), 1);

    // The next change is the next re-read: the burst caused one.
    put(path(RuleFile::FileSets), R"({"fourth": ["*.4"]})");
    ASSERT_TRUE(zun_test::wait_until([&] { return rereads.count() >= 2 && !reread_timer()->isActive(); },
                                     zun_test::kWatchTimeoutMs));
    EXPECT_EQ(rereads.count(), 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(files().stored_sets(), (QList<UserSet>{{"fourth", {"*.4"}}}));
}

TEST_F(SearchRuleFilesTest, ErrorsAreReportedOnceAndAFixIsAlwaysAChange) {
    const QByteArray good = R"({"kept": ["*.k"]})";
    const QByteArray broken = "{\n\"kept\": [\"*.k\"]\n\"more\"\n}";
    put(path(RuleFile::FileSets), good);
    files().read(RuleFile::FileSets);
    settle();
    QSignalSpy failed(&files(), &SearchRuleFiles::readFailed);
    QSignalSpy changed(&files(), &SearchRuleFiles::changed);
    QSignalSpy rereads(reread_timer(), &QTimer::timeout);

    put(path(RuleFile::FileSets), broken);
    ASSERT_TRUE(zun_test::wait_until([&] { return !failed.isEmpty(); }, zun_test::kWatchTimeoutMs));
    EXPECT_EQ(failed.first().first().value<RuleFileError>().line, 3);

    // The same broken text saved again: read again, not reported again.
    const int rereads_before = int(rereads.count());
    put(path(RuleFile::FileSets), broken);
    ASSERT_TRUE(zun_test::wait_until([&] { return rereads.count() > rereads_before && !reread_timer()->isActive(); },
                                     zun_test::kWatchTimeoutMs));
    EXPECT_EQ(failed.count(), 1);

    // Another error is news.
    put(path(RuleFile::FileSets), "[1]");
    ASSERT_TRUE(zun_test::wait_until([&] { return failed.count() >= 2; }, zun_test::kWatchTimeoutMs));
    EXPECT_EQ(failed.last().first().value<RuleFileError>().line, 1);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(files().stored_sets(), (QList<UserSet>{{"kept", {"*.k"}}}));

    // Fixed with the very sets held before: still a change, the error gone.
    put(path(RuleFile::FileSets), good);
    ASSERT_TRUE(zun_test::wait_until([&] { return !changed.isEmpty(); }, zun_test::kWatchTimeoutMs));
    EXPECT_EQ(changed.first().first().value<RuleFile>(), RuleFile::FileSets);
    EXPECT_FALSE(files().error(RuleFile::FileSets).has_value());
}

}  // namespace
