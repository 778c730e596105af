// The rows of the Editor, Indentation, Files, Search, Reading and Updates
// pages: what each control writes, what a stored value shows, and the
// buttons and links that act outside the store.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QUrl>

#include "app/help/settings_screen/settings_screen_fixture.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/settings_themes/widgets/picker_control.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/slider_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/toggle_switch.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/updates/service/update_service.h"
#include "update_release_fixture.h"
#include "qt_printers.h"

namespace {

using namespace zun_app;
using zun_test::SettingsScreenTest;
using zun_test::release_on;

// The row whose title reads `title` on the current page.
QWidget* row_titled(QWidget* page, const QString& title) {
    for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("settingsRow"))) {
        auto* label = row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        if (label != nullptr && label->text() == title) return row;
    }
    return nullptr;
}

QWidget* button_of(QWidget* page, const QString& title) {
    QWidget* row = row_titled(page, title);
    return row != nullptr ? row->findChild<QWidget*>(QStringLiteral("settingsResetBtn")) : nullptr;
}

template <typename T>
T* control_of(QWidget* page, const QString& title) {
    QWidget* row = row_titled(page, title);
    return row != nullptr ? row->findChild<T*>() : nullptr;
}

// The size the content-index row names.
QString size_shown(QWidget* page) {
    const QString prefix = QStringLiteral("Indexes and file lists take ");
    for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("settingsRow"))) {
        auto* label = row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        if (label != nullptr && label->text().startsWith(prefix)) return label->text().mid(prefix.size());
    }
    return QString();
}

// The value the INI file holds for `key`, read through a new store object.
QString stored(const char* key) { return QSettings().value(QLatin1String(key)).toString(); }


class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

enum class Kind { Toggle, Choice, Steps, Slide, Pick };

struct Write {
    const char* category;
    const char* title;
    Kind kind;
    int number;         // the segment or the value; ignored for toggles and pickers
    const char* text;   // the picker item
    const char* key;
    const char* written;  // toggles write the opposite of what they showed
};

const Write kWrites[] = {
    {"editor", "Line numbers", Kind::Toggle, 0, "", "settings/editor/lineNumbers", "true"},
    {"editor", "Current line highlight", Kind::Toggle, 0, "", "settings/editor/currentLine", "true"},
    {"editor", "Wrap long lines", Kind::Toggle, 0, "", "settings/editor/wordWrap", "true"},
    {"editor", "Show whitespace characters", Kind::Choice, 0, "", "settings/editor/whitespace", "none"},
    {"editor", "Show whitespace characters", Kind::Choice, 2, "", "settings/editor/whitespace", "all"},
    {"editor", "Show whitespace characters", Kind::Choice, 1, "", "settings/editor/whitespace", "selection"},
    {"editor", "Line ending markers", Kind::Toggle, 0, "", "settings/editor/eolMarkers", "true"},
    {"editor", "Code folding markers", Kind::Toggle, 0, "", "settings/editor/foldMarkers", "true"},
    {"editor", "Column grid for wide characters", Kind::Toggle, 0, "", "settings/editor/cellGrid", "true"},
    {"editor", "Caret width", Kind::Steps, 3, "", "settings/editor/caretWidth", "3"},
    {"indent", "Indent type", Kind::Choice, 0, "", "settings/indent/type", "tabs"},
    {"indent", "Indent type", Kind::Choice, 1, "", "settings/indent/type", "spaces"},
    {"indent", "Indent size", Kind::Choice, 3, "", "settings/indent/width", "8"},
    {"indent", "Indent size", Kind::Choice, 0, "", "settings/indent/width", "2"},
    {"indent", "Auto-detect from open file", Kind::Toggle, 0, "", "settings/indent/autoDetect", "true"},
    {"indent", "Auto-indent new line", Kind::Toggle, 0, "", "settings/indent/autoIndent", "true"},
    {"files", "Encoding for new documents", Kind::Pick, 0, "Windows-1251", "settings/file/encoding", "windows-1251"},
    {"files", "Encoding for new documents", Kind::Pick, 0, "UTF-16 BE", "settings/file/encoding", "utf-16be"},
    {"files", "Encoding for new documents", Kind::Pick, 0, "UTF-8 with BOM", "settings/file/encoding", "utf-8-bom"},
    {"files", "Line ending", Kind::Choice, 1, "", "settings/file/eol", "crlf"},
    {"files", "Line ending", Kind::Choice, 2, "", "settings/file/eol", "cr"},
    {"files", "Line ending", Kind::Choice, 0, "", "settings/file/eol", "lf"},
    {"files", "Large file threshold", Kind::Steps, 512, "", "settings/file/bigFileMiB", "512"},
    {"files", "\"Open Recent\" list length", Kind::Steps, 0, "", "settings/file/recentFilesMax", "0"},
    {"files", "Restore tabs on startup", Kind::Toggle, 0, "", "settings/session/restoreTabs", "true"},
    {"files", "Keep unsaved changes", Kind::Toggle, 0, "", "settings/session/keepUnsaved", "true"},
    {"files", "Autosave", Kind::Toggle, 0, "", "settings/autosave/enabled", "true"},
    {"files", "Autosave", Kind::Steps, 45, "", "settings/autosave/intervalSec", "45"},
    {"files", "Watch for external file changes", Kind::Toggle, 0, "", "settings/file/watchExternalChanges", "true"},
    {"files", "Large file index cache", Kind::Toggle, 0, "", "settings/file/indexCache", "true"},
    {"search", "Match case", Kind::Toggle, 0, "", "settings/search/caseSensitive", "true"},
    {"search", "Whole word", Kind::Toggle, 0, "", "settings/search/wholeWord", "true"},
    {"search", "Regular expressions", Kind::Toggle, 0, "", "settings/search/regex", "true"},
    {"search", "Automatically switch search scope", Kind::Toggle, 0, "", "settings/search/autoScope", "true"},
    {"search", "Wrap search", Kind::Toggle, 0, "", "settings/search/wrap", "true"},
    {"search", "Highlight all matches", Kind::Toggle, 0, "", "settings/search/highlight", "true"},
    {"search", "Keep search history between sessions", Kind::Toggle, 0, "", "settings/search/persistHistory", "true"},
    {"reading", "Page width", Kind::Steps, 1000, "", "settings/reading/pageWidth", "1000"},
    {"reading", "Default zoom", Kind::Slide, 175, "", "settings/reading/zoomPct", "175"},
    {"reading", "Preset", Kind::Choice, 1, "", "settings/reading/colorPreset", "paper"},
    {"reading", "Preset", Kind::Choice, 0, "", "settings/reading/colorPreset", "theme"},
    {"updates", "Automatically check for and download updates", Kind::Toggle, 0, "", "settings/updates/auto", "true"},
    {"updates", "Check frequency", Kind::Choice, 0, "", "settings/updates/interval", "day"},
    {"updates", "Check frequency", Kind::Choice, 2, "", "settings/updates/interval", "month"},
    {"updates", "Check frequency", Kind::Choice, 1, "", "settings/updates/interval", "week"},
};

TEST_F(SettingsScreenTest, EveryRowWritesItsKeyAndTheStoreKeepsIt) {
    make_view();
    for (const Write& w : kWrites) {
        view->build_content(QLatin1String(w.category));
        const QString title = QLatin1String(w.title);
        ASSERT_NE(row_titled(page(), title), nullptr) << w.title;
        switch (w.kind) {
        case Kind::Toggle: {
            auto* toggle = control_of<ToggleSwitch>(page(), title);
            ASSERT_NE(toggle, nullptr) << w.title;
            const bool was = toggle->isChecked();
            toggle->click();
            EXPECT_EQ(stored(w.key), was ? QStringLiteral("false") : QStringLiteral("true")) << w.title;
            continue;
        }
        case Kind::Choice: emit control_of<Segmented>(page(), title)->changed(w.number); break;
        case Kind::Steps: emit control_of<Stepper>(page(), title)->changed(w.number); break;
        case Kind::Slide: emit control_of<Slider>(page(), title)->changed(w.number); break;
        case Kind::Pick: emit control_of<Picker>(page(), title)->changed(QString::fromUtf8(w.text)); break;
        }
        EXPECT_EQ(stored(w.key), QLatin1String(w.written)) << w.title << " " << w.number;
    }
    view->build_content(QStringLiteral("files"));
    emit control_of<Picker>(page(), QStringLiteral("Encoding for new documents"))->changed(QStringLiteral("KOI8-R"));
    EXPECT_EQ(stored("settings/file/encoding"), QStringLiteral("utf-8-bom")) << "a text that is no item writes nothing";
}

struct Shown {
    const char* category;
    const char* title;
    const char* key;
    const char* value;  // stored before the page is built; null: nothing
    int index;          // the segment shown, or the value of a stepper
    const char* text;   // the picker's text, for the encoding row
};

const Shown kShown[] = {
    {"editor", "Show whitespace characters", "settings/editor/whitespace", "none", 0, ""},
    {"editor", "Show whitespace characters", "settings/editor/whitespace", "all", 2, ""},
    {"editor", "Show whitespace characters", "settings/editor/whitespace", "always", 1, ""},
    {"editor", "Show whitespace characters", "settings/editor/whitespace", "ALL", 1, ""},
    {"editor", "Caret width", "settings/editor/caretWidth", "3", 3, ""},
    {"indent", "Indent type", "settings/indent/type", "tabs", 0, ""},
    {"indent", "Indent type", "settings/indent/type", "Tabs", 1, ""},
    {"indent", "Indent size", "settings/indent/width", "8", 3, ""},
    {"indent", "Indent size", "settings/indent/width", "6", 2, ""},
    {"indent", "Indent size", "settings/indent/width", "wide", 2, ""},
    {"files", "Line ending", "settings/file/eol", "crlf", 1, ""},
    {"files", "Line ending", "settings/file/eol", "cr", 2, ""},
    {"files", "Line ending", "settings/file/eol", "CRLF", 0, ""},
    {"files", "Large file threshold", "settings/file/bigFileMiB", "96", 96, ""},
    {"files", "\"Open Recent\" list length", "settings/file/recentFilesMax", "0", 0, ""},
    {"files", "Encoding for new documents", "settings/file/encoding", "cp866", 0, "CP866"},
    {"files", "Encoding for new documents", "settings/file/encoding", "utf-16le", 0, "UTF-16 LE"},
    {"files", "Encoding for new documents", "settings/file/encoding", "кои8-р", 0, "UTF-8"},
    {"reading", "Preset", "settings/reading/colorPreset", "paper", 1, ""},
    {"reading", "Preset", "settings/reading/colorPreset", "sepia", 0, ""},
    {"reading", "Page width", "settings/reading/pageWidth", "720", 720, ""},
    {"updates", "Check frequency", "settings/updates/interval", "day", 0, ""},
    {"updates", "Check frequency", "settings/updates/interval", "month", 2, ""},
    {"updates", "Check frequency", "settings/updates/interval", "fortnight", 1, ""},
};

TEST_F(SettingsScreenTest, StoredValuesShowTheirOptionAndFallbacksAreNotRewritten) {
    make_view();
    for (const Shown& s : kShown) {
        clear_settings();
        if (s.value != nullptr) QSettings().setValue(QLatin1String(s.key), QString::fromUtf8(s.value));
        view->build_content(QLatin1String(s.category));
        const QString title = QLatin1String(s.title);
        if (auto* picker = control_of<Picker>(page(), title)) {
            EXPECT_EQ(picker->value(), QString::fromUtf8(s.text)) << s.value;
            EXPECT_EQ(picker->objectName(), QStringLiteral("newDocEncodingPicker"));
            EXPECT_EQ(picker->items().size(), 7);
        } else if (auto* stepper = control_of<Stepper>(page(), title)) {
            EXPECT_EQ(stepper->value(), s.index) << s.title;
        } else {
            auto* choice = control_of<Segmented>(page(), title);
            ASSERT_NE(choice, nullptr) << s.title;
            EXPECT_EQ(choice->index(), s.index) << s.title << " " << s.value;
        }
        EXPECT_EQ(stored(s.key), QString::fromUtf8(s.value)) << "shown, never rewritten: " << s.value;
    }
}

TEST_F(SettingsScreenTest, DimmedControlsStillWriteAndThePreviewFollowsTheIndentation) {
    make_view();
    QSettings().setValue(QStringLiteral("settings/indent/width"), 6);
    QSettings().setValue(QStringLiteral("settings/indent/autoDetect"), true);
    view->build_content(QStringLiteral("indent"));
    auto* type = control_of<Segmented>(page(), QStringLiteral("Indent type"));
    auto* width = control_of<Segmented>(page(), QStringLiteral("Indent size"));
    auto* preview = on_page<QLabel>(QStringLiteral("settingsPreview"));
    ASSERT_TRUE(type && width && preview);
    EXPECT_TRUE(type->dimmed());
    EXPECT_TRUE(width->dimmed());
    EXPECT_EQ(width->options(), (QStringList{"2", "3", "4", "8"}));
    EXPECT_EQ(width->index(), 2);
    const QString six = QString(6, QChar(0x00B7));
    EXPECT_TRUE(preview->text().contains(six + six + six + QStringLiteral("rebuild(p);<br/>"))) << preview->text().toStdString();
    EXPECT_TRUE(preview->text().contains(QStringLiteral("for (auto&amp; p : s.pieces) {")));
    EXPECT_TRUE(preview->text().startsWith(QStringLiteral(
        "<div style='font-family:monospace; font-size:13px; color:")));

    emit type->changed(0);
    EXPECT_EQ(stored("settings/indent/type"), QStringLiteral("tabs"));
    EXPECT_TRUE(preview->text().contains(QStringLiteral("→→→rebuild(p);")));
    EXPECT_FALSE(preview->text().contains(QChar(0x00B7)));
    control_of<ToggleSwitch>(page(), QStringLiteral("Auto-detect from open file"))->click();
    EXPECT_EQ(stored("settings/indent/autoDetect"), QStringLiteral("false"));
    EXPECT_FALSE(type->dimmed());
    EXPECT_FALSE(width->dimmed());

    QSettings().setValue(QStringLiteral("settings/indent/type"), QStringLiteral("spaces"));
    QSettings().setValue(QStringLiteral("settings/indent/width"), 0);
    view->build_content(QStringLiteral("indent"));
    preview = on_page<QLabel>(QStringLiteral("settingsPreview"));
    EXPECT_TRUE(preview->text().contains(QStringLiteral("<br/>rebuild(p);<br/>"))) << "no indent at width 0";

    QSettings().setValue(QStringLiteral("settings/autosave/enabled"), true);
    QSettings().setValue(QStringLiteral("settings/autosave/intervalSec"), 30);
    view->build_content(QStringLiteral("files"));
    auto* autosave = control_of<ToggleSwitch>(page(), QStringLiteral("Autosave"));
    auto* interval = control_of<Stepper>(page(), QStringLiteral("Autosave"));
    ASSERT_TRUE(autosave && interval);
    EXPECT_EQ(interval->value(), 30);
    EXPECT_EQ(interval->suffix(), QStringLiteral("s"));
    EXPECT_FALSE(interval->dimmed());
    autosave->click();
    EXPECT_EQ(stored("settings/autosave/enabled"), QStringLiteral("false"));
    EXPECT_TRUE(interval->dimmed());
    emit interval->changed(600);
    EXPECT_EQ(stored("settings/autosave/intervalSec"), QStringLiteral("600"));

    QSettings().setValue(QStringLiteral("settings/updates/auto"), false);
    view->build_content(QStringLiteral("updates"));
    auto* frequency = control_of<Segmented>(page(), QStringLiteral("Check frequency"));
    EXPECT_TRUE(frequency->dimmed()) << "automatic updates are off";
    emit frequency->changed(2);
    EXPECT_EQ(stored("settings/updates/interval"), QStringLiteral("month"));
    control_of<ToggleSwitch>(page(), QStringLiteral("Automatically check for and download updates"))->click();
    EXPECT_FALSE(frequency->dimmed());
}

// Writes `bytes` bytes (sparse) to `path`.
void make_file(const QString& path, qint64 bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(bytes));
}

TEST_F(SettingsScreenTest, TheCacheToolsDeleteTheirFilesAndTheSizeRowMeasuresAgain) {
    const QString sidecars = SidecarStore::cache_dir();
    ASSERT_FALSE(sidecars.isEmpty());
    const QString index = sidecars + QStringLiteral("/0123abcd.zunidx");
    const QString stranger = sidecars + QStringLiteral("/заметки.txt");
    make_file(index, 4096);
    make_file(stranger, 10);

    make_view();
    view->build_content(QStringLiteral("files"));
    QWidget* before = page();
    QWidget* button = button_of(page(), QStringLiteral("Index cache"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->property("isClearIndexCacheBtn").toBool());
    EXPECT_EQ(button->findChild<QLabel*>(QStringLiteral("settingsResetText"))->text(), QStringLiteral("Clear index cache"));
    release_on(button);
    EXPECT_FALSE(QFile::exists(index));
    EXPECT_TRUE(QFile::exists(stranger));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page(), before) << "the page is not rebuilt";

    const QString tables = FileTableService::free_tables_dir();
    QDir(tables).removeRecursively();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    view->build_content(QStringLiteral("search"));
    auto* links = on_page<QLabel>(QStringLiteral("contentIndexLinks"));
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->text(), QStringLiteral("<a href=\"clear\">Clear</a> · <a href=\"open\">Open Folder</a>"));
    EXPECT_EQ(size_shown(page()), QLocale().formattedDataSize(0, 2, QLocale::DataSizeIecFormat));
    emit links->linkActivated(QStringLiteral("open"));
    EXPECT_TRUE(QFileInfo(tables).isDir());
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.front(), QUrl::fromLocalFile(tables));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    make_file(tables + QStringLiteral("/a1.zunftab"), 12939428 - 100);
    make_file(tables + QStringLiteral("/.b2.zunftab.tmp"), 100);
    make_file(tables + QStringLiteral("/keep.txt"), 5000);
    view->show_category(QStringLiteral("search"));
    EXPECT_EQ(size_shown(page()), QStringLiteral("12.34 MiB"));
    QWidget* full = page();
    emit on_page<QLabel>(QStringLiteral("contentIndexLinks"))->linkActivated(QStringLiteral("clear"));
    QTRY_VERIFY_WITH_TIMEOUT(page() != full, 30000);
    EXPECT_EQ(size_shown(page()), QLocale().formattedDataSize(0, 2, QLocale::DataSizeIecFormat));
    EXPECT_TRUE(QFile::exists(tables + QStringLiteral("/keep.txt")));
    EXPECT_FALSE(QFile::exists(tables + QStringLiteral("/a1.zunftab")));
}

TEST_F(SettingsScreenTest, TheRuleBlocksReachTheScreensSignal) {
    make_view();
    view->build_content(QStringLiteral("search"));
    auto* blocks = on_page<SearchRulesBlocks>();
    ASSERT_NE(blocks, nullptr);
    QSignalSpy opened(view.get(), &SettingsView::openFileRequested);
    const QString path = QStringLiteral("/tmp/правила поиска/ルール.txt");
    emit blocks->openFileRequested(path);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().front().toString(), path);
    auto* note = page()->findChildren<QLabel*>().back();
    EXPECT_EQ(note->text(), QStringLiteral("Rules of a single project: the project's … menu → Search Settings…"));
}

TEST_F(SettingsScreenTest, TheUpdateRowsFollowTheServicesState) {
    using State = updates::State;
    using Release = zun_test::UpdateReleaseFixture::Release;
    auto& service = updates::UpdateService::instance();
    zun_test::UpdateReleaseFixture feed;
    const qint64 when = 1767225600000;  // 2026-01-01 00:00 UTC
    service.set_clock([when] { return when; });
    QSettings().remove(QLatin1String(updates::UpdateService::kLastCheckKey));
    const auto release = [](std::function<void(Release&)> change) {
        Release r;
        change(r);
        return r;
    };
    struct Case {
        State state;
        Release release;
        int percent;  // the progress to wait for; -1: none
        const char* button;
        bool enabled;
        const char* detail;  // the status after the date; null: the status is "never checked"
    };
    // Every case after the first stores or keeps the check time `when`.
    const Case cases[] = {
        {State::Idle, Release(), -1, "Check now", true, nullptr},
        {State::UpToDate, release([](Release& r) { r.version = "1.4.3"; }), -1, "Check now", true, ""},
        {State::UpToDate, release([](Release& r) { r.min_os = "99"; }), -1, "Check now", true,
         " · version 2.0.0 requires glibc 99 or later"},
        {State::Downloading, release([](Release& r) {
             r.payload = QByteArray("ünïcødé 📦 ").repeated(10).left(100);
             r.download.stall_after = 42;
         }),
         42, "Downloading… 42%", false, ""},
        {State::Failed, Release(), -1, "Check now", true,
         " · Could not reach the update server (Error transferring "},
        {State::Available, release([](Release& r) { r.version = "2.0.<b>9</b>"; }), -1, "Update", true,
         " · version 2.0.<b>9</b> available"},
        {State::ReadyToInstall, Release(), -1, "Update", true, " · version 2.0.0 ready to install"},
        {State::Checking, Release(), -1, "Checking…", false, ""},
        {State::Installing, Release(), -1, "Update", false, ""},
    };
    make_view();
    view->build_content(QStringLiteral("updates"));
    QWidget* button = button_of(page(), QStringLiteral("Current version"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->property("isCheckUpdatesBtn").toBool());
    auto* label = button->findChild<QLabel*>(QStringLiteral("settingsResetText"));
    auto* status = row_titled(page(), QStringLiteral("Last checked"))->findChild<QLabel*>(QStringLiteral("updateStatus"));
    ASSERT_TRUE(label && status);
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_NE(row_titled(page(), QStringLiteral("Current version"))->findChildren<QLabel*>().size(), 0);
    const QString date = QLocale().toString(QDateTime::fromMSecsSinceEpoch(when), QLocale::ShortFormat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(feed.reach(c.state, c.release)) << int(service.state());
        if (c.percent >= 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return service.progress() == c.percent; }, 60000));
        }
        EXPECT_EQ(label->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(button->isEnabled(), c.enabled);
        EXPECT_EQ(button->cursor().shape(), c.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (c.detail == nullptr) {
            EXPECT_EQ(status->text(), QStringLiteral("never checked"));
        } else {
            EXPECT_TRUE(status->text().startsWith(date + QString::fromUtf8(c.detail))) << status->text().toStdString();
        }
    }
    // The button checks by hand: a manual failure arms no back-off.
    ASSERT_TRUE(feed.reach(State::Idle));
    feed.server().route(QStringLiteral("/releases.json"), {});
    const int checks = feed.server().requests(QStringLiteral("/releases.json"));
    release_on(button);
    EXPECT_EQ(service.state(), State::Checking);
    zun_test::UpdateReleaseFixture::wait_while(State::Checking);
    EXPECT_EQ(feed.server().requests(QStringLiteral("/releases.json")), checks + 1);
    EXPECT_EQ(service.state(), State::Failed);
    EXPECT_EQ(service.backoff_until_ms(), 0);
    zun_test::UpdateReleaseFixture::reset_service();
    service.set_clock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

}  // namespace

#include "settings_service_rows_test.moc"
