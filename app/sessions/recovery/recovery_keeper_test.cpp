// The recovery keeper: when records are written, where they go, when they
// are deleted, what flush answers, and the writer's order. A scripted tab
// stands in for the captures; the text tab shows the keeper with real edits.
#include "app/sessions/recovery/recovery_keeper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/tab/document_tab.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/text_view/editing/edit_controller.h"
#include "editor/patch/text_patch.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_message_capture.h"
#include "stub_document_tab.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using zun_app::DocumentTab;
using zun_app::RecoveryCapture;
using zun_app::RecoveryKeeper;
namespace store = zun_app::recovery_store;

// A tab whose captures the test writes.
class ScriptedTab : public zun_test::StubDocumentTab {
public:
    RecoveryCapture next;
    RecoveryCapture after_wait;  // what a capture gives once the base wait ran
    int waited_ms = -1;
    int captures = 0;
    bool without_base_asked = false;

    void ready(const std::string& title) {
        next = RecoveryCapture{};
        next.status = RecoveryCapture::kReady;
        next.kind = "text";
        next.title = title;
        next.encoding = "utf-8";
        const std::vector<editor::patch::Hunk> hunks{editor::patch::Hunk{0, {}, {}, title, {}}};
        next.payload = editor::patch::encode(hunks);
    }
    void status(int32_t s) {
        next = RecoveryCapture{};
        next.status = s;
    }
    // A change of the text, as a tab reports one.
    void edit() {
        emit contentChanged();
        emit dirtyChanged(true);
    }

    RecoveryCapture capture_recovery() const override {
        ++const_cast<ScriptedTab*>(this)->captures;
        return next;
    }
    void wait_for_recovery_base(int milliseconds) override {
        waited_ms = milliseconds;
        next = after_wait;
    }
    RecoveryCapture capture_recovery_without_base() const override {
        const_cast<ScriptedTab*>(this)->without_base_asked = true;
        RecoveryCapture c = after_wait;
        c.status = RecoveryCapture::kReady;
        c.kind = "text";
        c.title = "without base";
        return c;
    }
    bool is_dirty() const override { return true; }
};

std::string title_in(const QString& path) {
    const editor::recovery::ReadResult read = editor::recovery::read(QFile::encodeName(path).toStdString());
    return read.status == editor::recovery::kReadOk ? read.record.title : std::string("<status ") + std::to_string(read.status) + ">";
}

mode_t mode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList keeper_warnings(const zun_test::QtMessageCapture& log) {
    QStringList lines;
    for (const QString& line : log.warnings()) {
        if (line.startsWith(QLatin1String("RecoveryKeeper: could not write a recovery file"))) lines << line;
    }
    return lines;
}

class RecoveryKeeperTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(store::app_dir()).removeRecursively();
        owner_.clear();
        keep_ = true;
        refused_ = QStringLiteral("<none>");
        keeper_ = std::make_unique<RecoveryKeeper>([this](const DocumentTab*) { return owner_; },
                                                   [this](const QString& owner) { return keep_ && owner != refused_; });
        tab_ = std::make_unique<ScriptedTab>();
        keeper_->watch(tab_.get());
    }
    void TearDown() override {
        keeper_.reset();
        QFile::remove(store::app_dir());
        QDir(store::app_dir()).removeRecursively();
    }
    QString app_file() const { return store::file_for(store::app_dir(), tab_->recovery_id); }
    QString project_owner(const QString& name) const { return dir_.filePath(name + QStringLiteral("/.zun/.zunproject")); }
    QString project_file(const QString& owner) const { return store::file_for(store::project_dir(owner), tab_->recovery_id); }
    // Runs the pause handler the way the timer does and waits for its job.
    void pause() {
        keeper_->on_pause(tab_.get());
        keeper_->wait_for_writes();
    }
    void block_app_dir() {
        QDir(store::app_dir()).removeRecursively();
        QDir().mkpath(QFileInfo(store::app_dir()).absolutePath());
        QFile file(store::app_dir());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
    QString owner_;
    bool keep_ = true;
    QString refused_ = QStringLiteral("<none>");
    std::unique_ptr<RecoveryKeeper> keeper_;
    std::unique_ptr<ScriptedTab> tab_;
};

TEST_F(RecoveryKeeperTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(RecoveryKeeperTest&)> run;
    };
    const Case cases[] = {
        {"a pause writes an owner-only record in an owner-only folder",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("первый");
             t.pause();
             EXPECT_EQ(t.keeper_->file_of(t.tab_.get()), t.app_file());
             EXPECT_EQ(title_in(t.app_file()), "первый");
             EXPECT_EQ(mode_of(t.app_file()), 0600u);
             EXPECT_EQ(mode_of(store::app_dir()), 0700u);
             QFile file(t.app_file());
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             EXPECT_EQ(file.read(6), QByteArray("ZUNREC"));
         }},
        {"nothing to keep deletes the record; nothing captured leaves it",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("x");
             t.pause();
             for (int32_t s : {RecoveryCapture::kNothingNow, RecoveryCapture::kNotYet}) {
                 t.tab_->status(s);
                 t.pause();
                 EXPECT_TRUE(QFileInfo::exists(t.app_file())) << s;
             }
             t.tab_->status(RecoveryCapture::kNothingToKeep);
             t.pause();
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
             EXPECT_TRUE(t.keeper_->file_of(t.tab_.get()).isEmpty());
         }},
        {"becoming clean runs the capture at once",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("x");
             t.pause();
             t.tab_->status(RecoveryCapture::kNothingToKeep);
             emit t.tab_->dirtyChanged(false);
             t.keeper_->wait_for_writes();
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
         }},
        {"an owner whose policy keeps nothing gets no record, and flush says false",
         [](RecoveryKeeperTest& t) {
             t.owner_ = t.project_owner(QStringLiteral("Без записей"));
             t.refused_ = t.owner_;
             t.tab_->ready("x");
             t.pause();
             EXPECT_FALSE(QFileInfo::exists(t.project_file(t.owner_)));
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
             EXPECT_FALSE(t.keeper_->flush(t.tab_.get()));
         }},
        {"an unusable project folder sends records to the application folder until the owner changes",
         [](RecoveryKeeperTest& t) {
             const QString blocked = t.project_owner(QStringLiteral("Занят"));
             QDir().mkpath(QFileInfo(blocked).absolutePath());
             {
                 QFile file(store::project_dir(blocked));  // a file where the records folder goes
                 ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             }
             t.owner_ = blocked;
             t.tab_->ready("один");
             t.pause();
             EXPECT_EQ(t.keeper_->file_of(t.tab_.get()), t.app_file());
             QFile::remove(store::project_dir(blocked));  // usable again, same owner: stays
             t.tab_->ready("два");
             t.pause();
             EXPECT_EQ(t.keeper_->file_of(t.tab_.get()), t.app_file());
             EXPECT_EQ(title_in(t.app_file()), "два");
             t.owner_ = t.project_owner(QStringLiteral("Другой"));  // Save As into another project
             t.tab_->ready("три");
             t.pause();
             EXPECT_EQ(t.keeper_->file_of(t.tab_.get()), t.project_file(t.owner_));
             EXPECT_EQ(title_in(t.project_file(t.owner_)), "три");
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
         }},
        {"discard deletes the record and a later edit writes a new one under the same id",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("x");
             t.pause();
             t.keeper_->discard(t.tab_.get());
             t.keeper_->wait_for_writes();
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
             EXPECT_TRUE(t.keeper_->watching(t.tab_.get()));
             t.tab_->ready("после");
             t.pause();
             EXPECT_EQ(title_in(t.app_file()), "после");
         }},
        {"release with Keep leaves the record, with Delete removes it",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("x");
             t.pause();
             t.keeper_->release(t.tab_.get(), RecoveryKeeper::Release::Keep);
             EXPECT_FALSE(t.keeper_->watching(t.tab_.get()));
             EXPECT_FALSE(store::is_live(t.tab_->recovery_id));
             t.tab_->edit();  // no longer heard
             t.keeper_->wait_for_writes();
             EXPECT_TRUE(QFileInfo::exists(t.app_file()));
             t.keeper_->watch(t.tab_.get());
             t.pause();
             t.keeper_->release(t.tab_.get(), RecoveryKeeper::Release::Delete);
             t.keeper_->wait_for_writes();
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
         }},
        {"release with Delete while the tab's first write is still queued removes what it writes",
         [](RecoveryKeeperTest& t) {
             // A large title keeps the writer busy past the release.
             std::string title;
             while (title.size() < (std::size_t{24} << 20)) title += "запись 漢字 🙂 ";
             t.tab_->ready(title);
             t.keeper_->on_pause(t.tab_.get());
             t.keeper_->release(t.tab_.get(), RecoveryKeeper::Release::Delete);
             t.keeper_->wait_for_writes();
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
         }},
        {"a tab that goes away with its window leaves its record",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("x");
             t.pause();
             const QString id = t.tab_->recovery_id;
             const QString file = t.app_file();
             t.tab_.reset();
             t.keeper_->wait_for_writes();
             EXPECT_TRUE(QFileInfo::exists(file));
             EXPECT_FALSE(store::is_live(id));
             t.tab_ = std::make_unique<ScriptedTab>();
         }},
        {"flush waits for a pending base at most 5000 ms, then writes without one",
         [](RecoveryKeeperTest& t) {
             t.tab_->status(RecoveryCapture::kNotYet);
             t.tab_->after_wait.status = RecoveryCapture::kNotYet;
             EXPECT_TRUE(t.keeper_->flush(t.tab_.get()));
             EXPECT_EQ(t.tab_->waited_ms, 5000);
             EXPECT_TRUE(t.tab_->without_base_asked);
             EXPECT_EQ(title_in(t.app_file()), "without base");
         }},
        {"flush: nothing to keep is true and deletes; nothing captured is false",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("x");
             EXPECT_TRUE(t.keeper_->flush(t.tab_.get()));
             EXPECT_TRUE(QFileInfo::exists(t.app_file()));
             t.tab_->status(RecoveryCapture::kNothingNow);
             EXPECT_FALSE(t.keeper_->flush(t.tab_.get()));
             t.tab_->status(RecoveryCapture::kNothingToKeep);
             EXPECT_TRUE(t.keeper_->flush(t.tab_.get()));
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
             ScriptedTab stranger;
             EXPECT_FALSE(t.keeper_->flush(&stranger));
         }},
        {"edits too large for a record delete the stale one, and flush says false every time",
         [](RecoveryKeeperTest& t) {
             t.tab_->ready("прежний");
             t.pause();
             ASSERT_TRUE(QFileInfo::exists(t.app_file()));
             t.tab_->status(RecoveryCapture::kTooLarge);
             t.pause();
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
             EXPECT_TRUE(t.keeper_->file_of(t.tab_.get()).isEmpty());
             t.tab_->ready("снова");
             EXPECT_TRUE(t.keeper_->flush(t.tab_.get()));
             t.tab_->status(RecoveryCapture::kTooLarge);
             EXPECT_FALSE(t.keeper_->flush(t.tab_.get()));
             EXPECT_FALSE(t.keeper_->flush(t.tab_.get()));
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));
             EXPECT_TRUE(t.keeper_->file_of(t.tab_.get()).isEmpty());
         }},
        {"a record that fits nowhere warns once per attempt and keeps the previous record",
         [](RecoveryKeeperTest& t) {
             t.owner_ = t.project_owner(QStringLiteral("Полный"));
             t.tab_->ready("прежний");
             t.pause();
             const QString previous = t.project_file(t.owner_);
             ASSERT_EQ(title_in(previous), "прежний");
             t.block_app_dir();
             // Writes into the project folder fail too: files may not grow.
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit old {};
             ::getrlimit(RLIMIT_FSIZE, &old);
             struct rlimit tiny = old;
             tiny.rlim_cur = 16;
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
             zun_test::QtMessageCapture log;
             t.tab_->ready("новый, длиннее шестнадцати байт");
             t.pause();
             t.pause();
             ::setrlimit(RLIMIT_FSIZE, &old);
             EXPECT_EQ(keeper_warnings(log).size(), 2);
             EXPECT_EQ(title_in(previous), "прежний");
             EXPECT_EQ(t.keeper_->file_of(t.tab_.get()), previous);
             // No folder at all: the job still only warns.
             t.owner_.clear();
             log.clear();
             t.pause();
             EXPECT_EQ(keeper_warnings(log).size(), 1);
             EXPECT_EQ(title_in(previous), "прежний");
         }},
        {"jobs run in the order queued",
         [](RecoveryKeeperTest& t) {
             for (int i = 0; i < 60; ++i) {
                 if (i % 3 == 2) {
                     t.tab_->status(RecoveryCapture::kNothingToKeep);
                 } else {
                     t.tab_->ready("запись " + std::to_string(i));
                 }
                 t.keeper_->on_pause(t.tab_.get());
             }
             t.keeper_->wait_for_writes();
             EXPECT_FALSE(QFileInfo::exists(t.app_file()));  // the last job deleted
             t.tab_->ready("last");
             t.keeper_->on_pause(t.tab_.get());
             t.keeper_->wait_for_writes();
             EXPECT_EQ(title_in(t.app_file()), "last");
         }},
        {"adopt makes an existing record the tab's own and later writes go there",
         [](RecoveryKeeperTest& t) {
             const QString old_id = t.tab_->recovery_id;
             t.keeper_->watch(t.tab_.get());
             t.tab_->recovery_id = QStringLiteral("6f1c2a3e-8b0d-4c11-9a8e-0d5b7c9e1f23");
             const QString adopted = t.dir_.filePath(QStringLiteral("recovered.zunrec"));
             t.tab_->ready("из записи");
             ASSERT_TRUE(RecoveryKeeper::write_record(*std::make_shared<zun_app::RecoveryFiles>(), adopted, QString(),
                                                      zun_app::to_record(t.tab_->next)));
             t.keeper_->adopt(t.tab_.get(), adopted);
             EXPECT_FALSE(store::is_live(old_id));
             EXPECT_TRUE(store::is_live(t.tab_->recovery_id));
             EXPECT_EQ(t.keeper_->file_of(t.tab_.get()), adopted);
             t.tab_->ready("дальше");
             t.pause();
             EXPECT_EQ(title_in(adopted), "дальше");
             t.tab_->status(RecoveryCapture::kNothingToKeep);
             t.pause();
             EXPECT_FALSE(QFileInfo::exists(adopted));
         }},
        {"a successful write leaves the written path as the only record",
         [](RecoveryKeeperTest& t) {
             zun_app::RecoveryFiles files;
             t.tab_->ready("x");
             const auto record = zun_app::to_record(t.tab_->next);
             const QString a = t.dir_.filePath(QStringLiteral("a.zunrec"));
             const QString b = t.dir_.filePath(QStringLiteral("b.zunrec"));
             ASSERT_TRUE(RecoveryKeeper::write_record(files, a, QString(), record));
             files.all.append(t.dir_.filePath(QStringLiteral("missing.zunrec")));
             ASSERT_TRUE(RecoveryKeeper::write_record(files, b, QString(), record));
             EXPECT_EQ(files.all, QStringList{b});
             EXPECT_EQ(files.current, b);
             EXPECT_FALSE(QFileInfo::exists(a));
             // A target that fails falls back.
             const QString c = t.dir_.filePath(QStringLiteral("missing/c.zunrec"));
             const QString fallback = t.dir_.filePath(QStringLiteral("fallback/d.zunrec"));
             QFile blocker(t.dir_.filePath(QStringLiteral("missing")));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             blocker.close();
             ASSERT_TRUE(RecoveryKeeper::write_record(files, c, fallback, record));
             EXPECT_EQ(files.all, QStringList{fallback});
             EXPECT_FALSE(QFileInfo::exists(b));
             EXPECT_FALSE(RecoveryKeeper::write_record(files, c, c, record));
             EXPECT_EQ(files.all, QStringList{fallback});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.run(*this);
    }
}

TEST_F(RecoveryKeeperTest, ThePauseTimerFollowsChanges) {
    tab_->ready("пауза");
    // A timer never fires early, so these hold on a loaded machine too.
    QElapsedTimer clock;
    clock.start();
    tab_->edit();
    zun_test::wait_until([&] { return clock.elapsed() >= 700; }, 2000);
    keeper_->wait_for_writes();
    EXPECT_FALSE(QFileInfo::exists(app_file()));
    ASSERT_TRUE(zun_test::wait_until([&] { return tab_->captures > 0; }, 20000));
    keeper_->wait_for_writes();
    EXPECT_GE(clock.elapsed(), RecoveryKeeper::kPauseMs);
    EXPECT_EQ(title_in(app_file()), "пауза");
}

TEST_F(RecoveryKeeperTest, ContinuousChangesAreRecordedWhileTheyGoOn) {
    QElapsedTimer clock;
    clock.start();
    int n = 0;
    // A change every 50 ms, far closer than the pause, for up to 20 s.
    while (tab_->captures == 0 && clock.elapsed() < 20000) {
        tab_->ready("правка " + std::to_string(++n));
        tab_->edit();
        QThread::msleep(50);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(tab_->captures, 0) << "no capture while changes kept coming";
    EXPECT_GE(clock.elapsed(), RecoveryKeeper::kMaxUnrecordedMs);
    keeper_->wait_for_writes();
    EXPECT_TRUE(QFileInfo::exists(app_file()));
}

TEST_F(RecoveryKeeperTest, TheDestructorWaitsForTheWriter) {
    tab_->ready("большой");
    tab_->next.payload = std::string(size_t{48} << 20, 'z');
    keeper_->on_pause(tab_.get());
    keeper_.reset();
    const editor::recovery::ReadResult read = editor::recovery::read(QFile::encodeName(app_file()).toStdString());
    ASSERT_EQ(read.status, editor::recovery::kReadOk);
    EXPECT_EQ(read.record.payload.size(), size_t{48} << 20);
}

// The text tab with the keeper: edits come through its controller.
class KeeperWithTextTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(store::app_dir()).removeRecursively();
        path_ = dir_.filePath(QStringLiteral("стихи.txt"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Мороз и солнце; день чудесный!\r\nمرحبا\r\n雪 🙂\r\n");
        file.close();
        tab_ = std::make_unique<zun_app::EditorWidget>(plugins_, nullptr);
        ASSERT_TRUE(tab_->load_file(QFile::encodeName(path_).toStdString()));
        ASSERT_TRUE(zun_test::wait_until([&] { return !tab_->base_pending(); }, 10000));
        keeper_.watch(tab_.get());
    }
    void TearDown() override { QDir(store::app_dir()).removeRecursively(); }
    QString record() const { return store::file_for(store::app_dir(), tab_->recovery_id); }

    zun_test::TempSettingsProfile profile_;
    QTemporaryDir dir_;
    QString path_;
    editor::PluginManager plugins_;
    RecoveryKeeper keeper_{[](const DocumentTab*) { return QString(); }, [](const QString&) { return true; }};
    std::unique_ptr<zun_app::EditorWidget> tab_;
};

TEST_F(KeeperWithTextTabTest, SavingOrUndoingToCleanDeletesTheRecordAtOnce) {
    tab_->edit_controller()->type_text(QStringLiteral("שלום "));
    ASSERT_TRUE(keeper_.flush(tab_.get()));
    ASSERT_TRUE(QFileInfo::exists(record()));
    const editor::recovery::ReadResult read = editor::recovery::read(QFile::encodeName(record()).toStdString());
    ASSERT_EQ(read.status, editor::recovery::kReadOk);
    EXPECT_TRUE(read.record.base.has_value());

    tab_->edit_controller()->undo();  // back to the saved text: clean
    keeper_.wait_for_writes();
    EXPECT_FALSE(QFileInfo::exists(record()));

    tab_->edit_controller()->type_text(QStringLiteral("снова "));
    ASSERT_TRUE(keeper_.flush(tab_.get()));
    ASSERT_TRUE(QFileInfo::exists(record()));
    ASSERT_TRUE(tab_->save());
    keeper_.wait_for_writes();
    EXPECT_FALSE(QFileInfo::exists(record()));
}

TEST_F(KeeperWithTextTabTest, TypingReachesTheDiskWithoutAPause) {
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(record()) && clock.elapsed() < 20000) {
        tab_->edit_controller()->type_text(QStringLiteral("é"));
        QThread::msleep(40);
        QCoreApplication::processEvents();
        keeper_.wait_for_writes();
    }
    EXPECT_TRUE(QFileInfo::exists(record()));
}

}  // namespace
