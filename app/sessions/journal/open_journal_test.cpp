#include "app/sessions/journal/open_journal.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

namespace journal = zun_app::journal;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class JournalTest : public ::testing::Test {
protected:
    // What another process finds in the store's file right now.
    QString on_disk() const {
        QProcess cat;
        cat.start(QStringLiteral("cat"), {profile.file()});
        cat.waitForFinished(30000);
        return QString::fromUtf8(cat.readAllStandardOutput());
    }
    QStringList pending() const { return QSettings().value(journal::kPendingKey).toStringList(); }
    void set_raw(const char* key, const QVariant& value) {
        QSettings settings;
        settings.setValue(QLatin1String(key), value);
        settings.sync();
    }
    QJsonObject stored_list() const {
        return QJsonDocument::fromJson(QSettings().value(journal::kQuarantineKey).toString().toUtf8()).object();
    }
    ino_t inode() const {
        struct stat info {};
        return ::stat(QFile::encodeName(profile.file()).constData(), &info) == 0 ? info.st_ino : 0;
    }
    static QJsonObject item(const QString& path, qint64 when, int strikes = 1) {
        return QJsonObject{{"path", path}, {"size", 3}, {"mtime", 5}, {"when", when}, {"strikes", strikes}};
    }
    void store_items(const QJsonArray& items, int version = 1) {
        set_raw(journal::kQuarantineKey,
                QString::fromUtf8(QJsonDocument(QJsonObject{{"v", version}, {"items", items}}).toJson(QJsonDocument::Compact)));
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
};

TEST_F(JournalTest, AnAttemptIsOnDiskBeforeTheOpenBeginsAndGoneWhenItEnds) {
    const QString path = qpath(scratch.write("naïve файл.txt", "text\n"));
    {
        journal::OpenAttempt attempt(path);
        EXPECT_TRUE(on_disk().contains(QStringLiteral("pendingOpen"))) << on_disk().toStdString();
        EXPECT_EQ(pending(), QStringList{path});
    }
    EXPECT_FALSE(on_disk().contains(QStringLiteral("pendingOpen")));

    // A released attempt leaves its entry for the one who holds it.
    {
        journal::OpenAttempt attempt(path);
        attempt.released = true;
    }
    EXPECT_EQ(pending(), QStringList{path});
    journal::clear_pending(path.toUpper());
    EXPECT_EQ(pending(), QStringList{path}) << "letter case counts";
    journal::clear_pending(path);
    EXPECT_TRUE(pending().isEmpty());
    // The end of a hold reaches the file with the store's next write.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !on_disk().contains(QStringLiteral("pendingOpen")); }, 20000))
        << on_disk().toStdString();
}

TEST_F(JournalTest, EveryAttemptInFlightIsListedAndEachEndTakesOnlyItsOwn) {
    const QString a = QStringLiteral("/work/a.txt");
    const QString b = QStringLiteral("/work/b.txt");
    auto first = std::make_unique<journal::OpenAttempt>(a);
    first->released = true;  // held for its first seconds on show
    {
        journal::OpenAttempt second(b);
        EXPECT_EQ(pending(), (QStringList{a, b}));
    }
    EXPECT_EQ(pending(), QStringList{a});

    // Rearming writes only when the path is missing.
    journal::OpenAttempt third(b);
    const ino_t before = inode();
    third.rearm();
    EXPECT_EQ(inode(), before) << "nothing was written";
    journal::clear_pending(b);
    third.rearm();
    EXPECT_EQ(pending(), (QStringList{a, b}));
    journal::clear_pending_on_quit();
    EXPECT_FALSE(QSettings().contains(journal::kPendingKey));
}

TEST_F(JournalTest, PromotingStrikesEveryLeftoverAttemptOnce) {
    const QString one = qpath(scratch.write("one.txt", "1"));
    const QString two = qpath(scratch.write("שתיים.txt", "22"));
    const QString gone = qpath(scratch.path("missing.txt"));

    // Nothing left: nothing returned, nothing written.
    set_raw("other/key", 1);
    const ino_t before = inode();
    EXPECT_TRUE(journal::promote_pending().isEmpty());
    EXPECT_EQ(inode(), before);

    set_raw(journal::kPendingKey, QStringList{one, two, one, gone});
    EXPECT_EQ(journal::promote_pending(), (QStringList{one, two, gone}));
    EXPECT_FALSE(QSettings().contains(journal::kPendingKey));
    for (const QString& path : {one, two, gone}) EXPECT_TRUE(journal::is_quarantined(path)) << path.toStdString();

    const QJsonObject stored = stored_list();
    EXPECT_EQ(stored.value("v").toInt(), 1);
    const QJsonArray items = stored.value("items").toArray();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toObject().value("path").toString(), one);
    EXPECT_EQ(items[0].toObject().value("size").toInteger(), 1);
    EXPECT_EQ(items[0].toObject().value("mtime").toInteger(),
              QFileInfo(one).lastModified().toMSecsSinceEpoch() * 1000000);
    EXPECT_NEAR(items[0].toObject().value("when").toInteger(), QDateTime::currentSecsSinceEpoch(), 60);
    EXPECT_EQ(items[2].toObject().value("size").toInteger(), 0) << "a missing file";
    EXPECT_EQ(items[2].toObject().value("mtime").toInteger(), 0);
    EXPECT_FALSE(QSettings().value(journal::kQuarantineKey).toString().contains('\n')) << "compact";

    // A plain string, as an older build stored it, is a list of one; the
    // same identity gains a strike and no second entry.
    set_raw(journal::kPendingKey, one);
    EXPECT_EQ(journal::promote_pending(), QStringList{one});
    const QJsonArray again = stored_list().value("items").toArray();
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again[0].toObject().value("strikes").toInt(), 2);

    // Editing the file lifts its quarantine without touching the list.
    ScratchDir::write_to(scratch.path("one.txt"), "edited");
    EXPECT_FALSE(journal::is_quarantined(one));
    EXPECT_EQ(stored_list().value("items").toArray().size(), 3);
    EXPECT_TRUE(journal::is_quarantined(gone));
    scratch.write("missing.txt", "");
    EXPECT_FALSE(journal::is_quarantined(gone)) << "matches only while the path stays absent";

    journal::forget(two);
    EXPECT_FALSE(journal::is_quarantined(two));
    EXPECT_EQ(stored_list().value("items").toArray().size(), 2);
}

TEST_F(JournalTest, StoredValuesThatCannotBeReadGiveAnEmptyListWithTheirWarning) {
    struct Case {
        QString stored;
        size_t entries;
        const char* warning;  // empty: none
    };
    const Case cases[] = {
        {"", 0, ""},
        {"{\"v\":1,", 0, "Quarantine record does not parse ("},
        {"[1,2]", 0, "Quarantine record is not an object; treating it as empty"},
        {"{\"v\":2,\"items\":[{\"path\":\"/a\"}]}", 0, "Quarantine record is version 2, newer than 1; ignoring it"},
        {"{\"v\":1,\"items\":{\"path\":\"/a\"}}", 0, ""},
        {"{\"items\":[{\"path\":\"/a\"},7,\"x\",{\"size\":4}]}", 1, ""},
        {"{\"v\":-3,\"items\":[{\"path\":\"/a\",\"size\":1.5,\"strikes\":\"x\"}]}", 1, ""},
    };
    for (const Case& c : cases) {
        set_raw(journal::kQuarantineKey, c.stored);
        zun_test::QtMessageCapture capture;
        const auto entries = journal::load_list();
        EXPECT_EQ(entries.size(), c.entries) << c.stored.toStdString();
        if (*c.warning == '\0') {
            EXPECT_TRUE(capture.warnings().isEmpty()) << c.stored.toStdString();
        } else {
            ASSERT_EQ(capture.warnings().size(), 1) << c.stored.toStdString();
            EXPECT_TRUE(capture.warnings()[0].startsWith(QString::fromUtf8(c.warning))) << capture.warnings()[0].toStdString();
        }
    }

    // Defaults of a sparse item: one strike, zero size and times.
    set_raw(journal::kQuarantineKey, QStringLiteral("{\"items\":[{\"path\":\"/a\",\"size\":1.5}]}"));
    const auto sparse = journal::load_list();
    ASSERT_EQ(sparse.size(), 1u);
    EXPECT_EQ(sparse[0].strikes, 1u);
    EXPECT_EQ(sparse[0].identity.size, 0u);
    EXPECT_EQ(sparse[0].when, 0);
}

TEST_F(JournalTest, ANewerRecordIsLeftByForgetAndReplacedByTheNextStrike) {
    const QString newer = QStringLiteral("{\"v\":2,\"items\":[{\"path\":\"/a\",\"size\":3,\"mtime\":5}]}");
    set_raw(journal::kQuarantineKey, newer);
    zun_test::QtMessageCapture capture;
    journal::forget(QStringLiteral("/a"));
    EXPECT_EQ(QSettings().value(journal::kQuarantineKey).toString(), newer);

    const QString file = qpath(scratch.write("crash.txt", "x"));
    set_raw(journal::kPendingKey, file);
    journal::promote_pending();
    const QJsonObject stored = stored_list();
    EXPECT_EQ(stored.value("v").toInt(), 1);
    ASSERT_EQ(stored.value("items").toArray().size(), 1);
    EXPECT_EQ(stored.value("items").toArray()[0].toObject().value("path").toString(), file);
}

TEST_F(JournalTest, TheListKeepsTheThirtyTwoNewestAndEvictsTheOldestOnOverflow) {
    QJsonArray forty;
    for (int i = 0; i < 40; ++i) forty.append(item(QStringLiteral("/f%1").arg(i), 1000 + (i * 7) % 40));
    store_items(forty);
    auto loaded = journal::load_list();
    ASSERT_EQ(loaded.size(), 32u);
    for (size_t i = 1; i < loaded.size(); ++i) EXPECT_GE(loaded[i - 1].when, loaded[i].when);
    EXPECT_EQ(loaded.back().when, 1008);

    // A 33rd crash on a new file evicts the entry with the oldest time; the
    // others are stored back newest first.
    const QString fresh = qpath(scratch.write("fresh.txt", "new"));
    set_raw(journal::kPendingKey, fresh);
    journal::promote_pending();
    const QJsonArray items = stored_list().value("items").toArray();
    ASSERT_EQ(items.size(), 32);
    EXPECT_EQ(items[0].toObject().value("when").toInteger(), 1039);
    EXPECT_EQ(items[31].toObject().value("path").toString(), fresh);
    for (const QJsonValue& value : items) EXPECT_NE(value.toObject().value("when").toInteger(), 1008);
    EXPECT_TRUE(journal::is_quarantined(fresh));
}

TEST_F(JournalTest, StrikesSaturateInsteadOfWrapping) {
    const QString file = qpath(scratch.write("again.txt", "x"));
    const editor::FileIdentity identity = journal::identity_of(file);
    store_items(QJsonArray{QJsonObject{{"path", file},
                                       {"size", static_cast<qint64>(identity.size)},
                                       {"mtime", static_cast<qint64>(identity.mtime)},
                                       {"when", 1},
                                       {"strikes", 2147483647}},
                           QJsonObject{{"path", "/other"}, {"strikes", 1e12}}});
    set_raw(journal::kPendingKey, file);
    journal::promote_pending();
    const QJsonArray items = stored_list().value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject().value("strikes").toInteger(), 2147483647);
    EXPECT_EQ(items[1].toObject().value("strikes").toInteger(), 2147483647);
}

// The warning is given once per run, so this is the only test that sees it.
TEST_F(JournalTest, AStoreThatCannotBeWrittenIsReportedOnce) {
    // A regular file where the organisation's folder should be.
    QFile blocker(profile.path() + QStringLiteral("/Pellor"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    zun_test::QtMessageCapture capture;
    {
        journal::OpenAttempt first(QStringLiteral("/a"));
        journal::OpenAttempt second(QStringLiteral("/b"));
    }
    QStringList mine;
    for (const QString& line : capture.warnings()) {
        if (line.startsWith(QLatin1String("journal:"))) mine.append(line);
    }
    ASSERT_EQ(mine.size(), 1) << capture.warnings().join('\n').toStdString();
    EXPECT_TRUE(mine[0].contains(QLatin1String("could not be written")));
}

}  // namespace
