#include "app/projects/defender/defender_service.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "qt_printers.h"

namespace {

using namespace zun_app::defender;

// Answers each run with the next scripted result and records what it got.
class ScriptedHelper : public Helper {
public:
    explicit ScriptedHelper(std::vector<HelperResult> results, RunningMode mode = RunningMode::Active)
        : results_(std::move(results)), mode_(mode) {}
    HelperResult run(const QStringList& folders) override {
        std::lock_guard lock(mutex_);
        requests_.append(folders.join(QLatin1Char('|')));
        HelperResult result = results_.empty() ? HelperResult{5, {}} : results_.front();
        if (!results_.empty()) results_.erase(results_.begin());
        return result;
    }
    RunningMode running_mode() override { return mode_; }
    QStringList requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::vector<HelperResult> results_;
    RunningMode mode_;
    QStringList requests_;
};

class DefenderServiceTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove(QLatin1String(DefenderService::kExclusionsKey)); }
    void TearDown() override { QSettings().remove(QLatin1String(DefenderService::kExclusionsKey)); }
};

TEST_F(DefenderServiceTest, WithoutAScannerNothingIsOfferedOrExcluded) {
    const QStringList stored{R"(C:\Кэш)"};
    QSettings().setValue(QLatin1String(DefenderService::kExclusionsKey), stored);
    DefenderService service(std::make_shared<NoDefenderHelper>());
    EXPECT_EQ(service.running_mode(), RunningMode::Unknown);
    QTRY_COMPARE_WITH_TIMEOUT(service.running_mode(), RunningMode::Absent, 30000);
    EXPECT_FALSE(service.should_offer({"/srv/data"}));

    QSignalSpy refreshed(&service, &DefenderService::refreshed);
    QSignalSpy changed(&service, &DefenderService::exclusionsChanged);
    const int id = service.refresh();
    ASSERT_TRUE(refreshed.wait(30000));
    EXPECT_EQ(refreshed.at(0).at(0).toInt(), id);
    EXPECT_FALSE(refreshed.at(0).at(1).toBool());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(service.exclusions(), stored);

    QSignalSpy finished(&service, &DefenderService::finished);
    const int second = service.exclude({"/srv/data", "/home/ユーザー"});
    EXPECT_EQ(second, id + 1);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.at(0).at(0).toInt(), second);
    EXPECT_TRUE(finished.at(0).at(1).toStringList().isEmpty());
    EXPECT_EQ(finished.at(0).at(2).toStringList(), (QStringList{"/srv/data", "/home/ユーザー"}));
    EXPECT_EQ(QSettings().value(QLatin1String(DefenderService::kExclusionsKey)).toStringList(), stored);
}

TEST_F(DefenderServiceTest, ResultsAreAppliedInRequestOrderAndMatchedByNumber) {
    const QStringList after{R"(C:\Work)", R"(D:\Данные)"};
    auto helper = std::make_shared<ScriptedHelper>(std::vector<HelperResult>{
        {0, after},        // re-read
        {0, after},        // addition: C:\Work now listed, E:\ not
        {1, {}},           // cancelled
        {7, {"ignored"}},  // failure
    });
    DefenderService service(helper);
    QTRY_COMPARE_WITH_TIMEOUT(service.running_mode(), RunningMode::Active, 30000);
    EXPECT_TRUE(service.should_offer({R"(C:\Work)"}));

    QSignalSpy refreshed(&service, &DefenderService::refreshed);
    QSignalSpy finished(&service, &DefenderService::finished);
    QSignalSpy cancelled(&service, &DefenderService::cancelled);
    const int reread = service.refresh();
    const int addition = service.exclude({"c:/work/", R"(E:\)", "/posix/path"});
    const int cancelled_id = service.exclude({R"(\\server\share)"});
    const int failing = service.exclude({R"(F:\x)"});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + cancelled.count(), 3, 30000);

    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_EQ(refreshed.at(0).at(0).toInt(), reread);
    EXPECT_TRUE(refreshed.at(0).at(1).toBool());
    EXPECT_EQ(service.exclusions(), after);
    EXPECT_EQ(QSettings().value(QLatin1String(DefenderService::kExclusionsKey)).toStringList(), after);

    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(0).at(0).toInt(), addition);
    EXPECT_EQ(finished.at(0).at(1).toStringList(), QStringList{"c:/work/"});
    EXPECT_EQ(finished.at(0).at(2).toStringList(), (QStringList{R"(E:\)", "/posix/path"}));
    EXPECT_EQ(finished.at(1).at(0).toInt(), failing);
    EXPECT_EQ(finished.at(1).at(2).toStringList(), QStringList{R"(F:\x)"});
    ASSERT_EQ(cancelled.count(), 1);
    EXPECT_EQ(cancelled.at(0).at(0).toInt(), cancelled_id);
    EXPECT_EQ(service.exclusions(), after) << "a failed run keeps the list";

    // The scanner's forms, in request order: a re-read sends nothing.
    EXPECT_EQ(helper->requests(), (QStringList{"", R"(c:\work|E:\)", R"(\\server\share)", R"(F:\x)"}));
    EXPECT_FALSE(service.should_offer({R"(C:\Work\src)", R"(d:\данные)"}));
}

}  // namespace
