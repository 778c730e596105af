#include "app/shell/entry/settings_migration.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/shell/selftest/self_test.h"
#include "scratch_dir.h"

namespace {

using Keys = std::map<std::string, std::string>;

Keys keys_of(QSettings& store) {
    Keys keys;
    for (const QString& key : store.allKeys()) keys[key.toStdString()] = store.value(key).toString().toStdString();
    return keys;
}

void fill(QSettings& store, const Keys& keys) {
    for (const auto& [key, value] : keys) store.setValue(QString::fromStdString(key), QString::fromStdString(value));
    store.sync();
}

TEST(SettingsMigration, TakesOverAFormerStoreOnceAndLeavesForeignKeysAlone) {
    struct Case {
        const char* name;
        Keys current, legacy, fallback;
        Keys current_after, legacy_after, fallback_after;
    };
    const Keys ours = {{"settings/appearance/language", "ru"}, {"recent/files", "/дом/файл.txt"}};
    const Keys foreign = {{"geometry", "x"}, {"plugins/enabled", "all"}};
    Keys mixed = ours;
    mixed.insert(foreign.begin(), foreign.end());
    const Case cases[] = {
        {"a legacy store moves over and is cleared", {}, mixed, ours, mixed, {}, ours},
        {"the fallback gives only this program's keys and keeps them", {}, {}, mixed, ours, {}, mixed},
        {"a fallback of foreign keys only gives nothing", {}, {}, foreign, {}, {}, foreign},
        {"a store in use is never touched", {{"window/x", "1"}}, mixed, mixed, {{"window/x", "1"}}, mixed, mixed},
        {"nothing anywhere writes nothing", {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        auto ini = [&](const char* name) {
            return QString::fromStdString(dir.path(name).string());
        };
        QSettings current(ini("current.ini"), QSettings::IniFormat);
        QSettings legacy(ini("legacy.ini"), QSettings::IniFormat);
        QSettings fallback(ini("fallback.ini"), QSettings::IniFormat);
        fill(current, c.current);
        fill(legacy, c.legacy);
        fill(fallback, c.fallback);
        zun_app::entry::migrate_settings(current, legacy, fallback);
        EXPECT_EQ(keys_of(current), c.current_after) << c.name;
        EXPECT_EQ(keys_of(legacy), c.legacy_after) << c.name;
        EXPECT_EQ(keys_of(fallback), c.fallback_after) << c.name;

        // A second start finds the store in use and copies nothing more.
        fill(legacy, {{"settings/late", "1"}});
        zun_app::entry::migrate_settings(current, legacy, fallback);
        if (!c.current_after.empty()) EXPECT_EQ(keys_of(current), c.current_after) << c.name << " (second start)";
    }
}

TEST(SelfTestArguments, FindTheRequestAndItsReport) {
    struct Case {
        QStringList arguments;
        bool requested;
        const char* report;
    };
    const Case cases[] = {
        {{"zun", "--self-test=out/r.json"}, true, "out/r.json"},
        {{"zun", "--self-test", "отчёт.json"}, true, "отчёт.json"},
        {{"zun", "a.txt", "--self-test"}, true, ""},
        {{"zun", "--self-test="}, true, ""},
        {{"--self-test=x"}, false, ""},
        {{"zun", "--self-testing"}, false, ""},
        {{"zun", "-self-test=x"}, false, ""},
        {{"zun"}, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zun_app::self_test::self_test_requested(c.arguments), c.requested) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(zun_app::self_test::report_path_from_args(c.arguments), QString::fromUtf8(c.report))
            << c.arguments.join(' ').toStdString();
    }
}

}  // namespace
