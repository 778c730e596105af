// Set-up for tests of code that uses the rule-file service. Qt's test mode
// with HOME moved to a fresh temporary folder gives the service a
// configuration folder this run alone uses (it is taken once, at first use,
// so the environment is set before any test runs); the fixture starts every
// test from the factory content.
#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "app/search_panel/rules/search_rule_files.h"
#include "text_view_test_support.h"

namespace zun_app::file_sets {

inline void PrintTo(const UserSet& set, std::ostream* out) {
    *out << '{' << set.name.toStdString() << ':';
    for (const QString& pattern : set.patterns) *out << " \"" << pattern.toStdString() << '"';
    *out << '}';
}

}  // namespace zun_app::file_sets

namespace zun_test {

// How long a test waits for the watcher: generous, since the suite runs on
// a loaded machine.
inline constexpr int kWatchTimeoutMs = 20000;

class RuleFilesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home_->isValid());
        qputenv("HOME", QFile::encodeName(home_->path()));
        QStandardPaths::setTestModeEnabled(true);
    }

private:
    std::unique_ptr<QTemporaryDir> home_;
};

inline ::testing::Environment* const kRuleFilesEnvironment =
    ::testing::AddGlobalTestEnvironment(new RuleFilesEnvironment);

// Every test begins with an empty configuration folder, read: the factory
// excludes, no sets, no errors.
class RuleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir config(folder());
        ASSERT_TRUE(config.path().startsWith(QDir::homePath() + QStringLiteral("/.qttest/")));
        ASSERT_EQ(path(zun_app::RuleFile::Excludes), config.filePath(QStringLiteral("search-excludes.gitignore")));
        for (const QString& name :
             config.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = config.filePath(name);
            if (!QFile::remove(path)) QDir(path).removeRecursively();
        }
        files().reload();
    }

    static zun_app::SearchRuleFiles& files() { return zun_app::SearchRuleFiles::instance(); }
    static QString folder() { return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation); }
    static QString path(zun_app::RuleFile file) { return files().path(file); }

    // Writes `bytes` over the file in place (no rename), as a plain editor does.
    static void put(const QString& path, const QByteArray& bytes) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static QByteArray contents(const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

}  // namespace zun_test
