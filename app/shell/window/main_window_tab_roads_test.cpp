// The ways into the open road, the recent menus, the tab wiring, the
// commands that make tabs without a file, and the encoding and
// line-separator commands with the states of their menus.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "editor/document/document.h"
#include "editor/document/document_limits.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/qt_message_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stub_document_tab.h"
#include "tests/support/temp_settings_profile.h"
#include "tests/support/text_view_test_support.h"

namespace {

using editor::encoding::TextEncoding;
using zun_app::DocumentTab;
using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::RecentFiles;
using zun_app::WindowPrompts;

// A tab of another kind than text whose dirty flag and file the test sets.
class OtherKindTab : public zun_test::StubDocumentTab {
public:
    bool is_dirty() const override { return dirty_; }
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }

    void set_dirty(bool dirty) {
        dirty_ = dirty;
        emit dirtyChanged(dirty);
    }
    void set_file(const std::filesystem::path& path) {
        path_ = path;
        emit pathChanged();
    }

private:
    bool dirty_ = false;
    std::filesystem::path path_;
};

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::string text_of(const EditorWidget& editor) {
    const editor::Document* document = editor.document();
    return document->table.substr(0, document->table.size());
}

// The PDF-text fixture, loaded once into the process's plug-in manager.
const editor::LoadedPlugin* pdf_fixture() {
    static ScratchDir folder;
    static const editor::LoadedPlugin* plugin =
        zun_app::plugin_manager().load_one(stage_plugin(folder.path(), ZUN_FIXTURE_PDF_TEXT_PLUGIN));
    return plugin;
}

int pdf_fixture_releases() {
    using Count = int (*)();
    return reinterpret_cast<Count>(::dlsym(pdf_fixture()->handle, "fixture_free_count"))();
}

const editor::LoadedPlugin* lsp_fixture() {
    static ScratchDir folder;
    static const editor::LoadedPlugin* plugin =
        zun_app::plugin_manager().load_one(stage_plugin(folder.path(), ZUN_FIXTURE_LSP_PLUGIN));
    return plugin;
}

// A fresh settings profile, a window without folders opened in a scratch
// folder, and every question of the window answered by the test.
class TabRoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_prompts_ = WindowPrompts::current();
        WindowPrompts& prompts = WindowPrompts::current();
        prompts.open_file = [this](QWidget*, const QString&, const QString&) {
            asked.push_back("open file");
            return open_answer;
        };
        prompts.warn = [this](QWidget*, const QString& title, const QString& text, const QString&) {
            asked.push_back("warn " + title.toStdString() + ": " + text.toStdString());
        };
        prompts.ask_open = [this](QWidget*, const QString& title, const QString& text) {
            asked.push_back("ask " + title.toStdString() + ": " + text.toStdString());
            return open_question_answer;
        };
        prompts.ask_remove_recent = [this](QWidget*, const QString& name, const QString& path) {
            asked.push_back("missing " + name.toStdString() + " | " + path.toStdString());
            return remove_answer;
        };
        prompts.inform = [this](QWidget*, const QString& title, const QString& text) {
            asked.push_back("inform " + title.toStdString() + ": " + text.toStdString());
        };
        RecentFiles::instance().load();
        RecentFiles::projects().load();
        previous_folder_ = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previous_folder_);
        WindowPrompts::current() = saved_prompts_;
        RecentFiles::instance().clear();
        RecentFiles::projects().clear();
    }

    static zun_app::SettingsStore& settings() { return zun_app::SettingsStore::instance(); }
    // Writes `bytes` to `name` inside the scratch folder, making its folders.
    std::filesystem::path put(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(scratch.path(name).parent_path());
        return scratch.write(name, bytes);
    }
    EditorWidget* open(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(window->open_road().open_file_in_tab(qpath(put(name, bytes))));
        return window->tab_host().current_editor();
    }
    // Adds a tab of another kind the way the roads do: into the strip, made
    // current, then wired.
    template <class Tab>
    Tab* add(Tab* tab) {
        window->tabs()->setCurrentIndex(window->tabs()->addTab(tab, QString()));
        window->tab_host().connect_tab_signals(tab);
        return tab;
    }
    QMenu* reopen_menu() const {
        for (QAction* action : window->menus().encoding_menu()->actions()) {
            if (action->menu() != nullptr) return action->menu();
        }
        return nullptr;
    }
    QMenu* eol_menu() const {
        for (QAction* action : window->findChild<QMenu*>("menuEdit")->actions()) {
            if (action->text() == "Line Separators") return action->menu();
        }
        return nullptr;
    }
    QString label_of(QWidget* tab) const { return window->tabs()->tabText(window->tabs()->indexOf(tab)); }
    QStringList tab_names() const {
        QStringList names;
        for (int i = 0; i < window->tabs()->count(); ++i) names << window->tabs()->tabText(i);
        return names;
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> asked;
    QString open_answer;
    bool open_question_answer = false;
    bool remove_answer = true;

private:
    WindowPrompts saved_prompts_;
    QString previous_folder_;
};

// Ways into the open road ---------------------------------------------------------------

TEST_F(TabRoadsTest, ABatchOpensProjectsFirstThenTheRestInOrderAndTheLastFileStaysCurrent) {
    const auto project = put("game/.zun/.zunproject", "{}");
    std::filesystem::create_directory(scratch.path("src"));
    const auto first = put("первый 📄.txt", "один\n");
    const auto second = put("שני.txt", "שתיים\n");

    // Every status message and every newly current tab, in order; the
    // projects stand-in reports each project it is asked to open there.
    QStringList events;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty()) events << "status " + text;
    });
    QObject::connect(window->tabs(), &QTabWidget::currentChanged, [&](int index) {
        if (auto* tab = qobject_cast<DocumentTab*>(window->tabs()->widget(index)))
            events << "tab " + qpath(tab->current_path().filename());
    });
    window->open_ways().open_paths({qpath(first), qpath(scratch.path("src")), qpath(project), qpath(second)});

    ASSERT_EQ(events.size(), 4) << events.join(" / ").toStdString();
    EXPECT_TRUE(events[0].startsWith("status ") && events[0].contains(qpath(project))) << events[0].toStdString();
    EXPECT_EQ(events[1], "tab " + qpath(first.filename()));
    EXPECT_EQ(events[2], "status Opened folder: " + qpath(scratch.path("src")));
    EXPECT_EQ(events[3], "tab " + qpath(second.filename()));
    EXPECT_EQ(window->side_panel().folders_panel()->roots(), QStringList{qpath(scratch.path("src"))});
    EXPECT_EQ(tab_names(), (QStringList{qpath(first.filename()), qpath(second.filename())}));
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_TRUE(asked.empty());
}

TEST_F(TabRoadsTest, OpenPathIsTrueOnlyWhenATabShowsTheFile) {
    const auto file = put("notes.txt", "x\n");
    const auto project = put("proj/.zun/.zunproject", "{}");
    std::filesystem::create_directory(scratch.path("folder"));
    ASSERT_EQ(::mkfifo(scratch.path("pipe").c_str(), 0600), 0);

    EXPECT_TRUE(window->open_ways().open_path(qpath(file)));
    EXPECT_TRUE(window->open_ways().open_path(qpath(file)));  // the tab that shows it already
    EXPECT_FALSE(window->open_ways().open_path(qpath(project)));
    EXPECT_FALSE(window->open_ways().open_path(qpath(scratch.path("folder"))));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Opened folder: " + qpath(scratch.path("folder")));
    EXPECT_TRUE(asked.empty());
    for (const char* name : {"missing.txt", "pipe"}) {
        asked.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(window->open_ways().open_path(qpath(scratch.path(name)))) << name;
        EXPECT_LT(clock.elapsed(), 20000) << name;  // never waits for a writer
        ASSERT_EQ(asked.size(), 1u) << name;
        EXPECT_EQ(asked[0], "warn Open: Failed to open " + scratch.path(name).string());
    }
    EXPECT_EQ(window->tabs()->count(), 1);
}

TEST_F(TabRoadsTest, ADropOfRemoteAddressesOnlyIsRefused) {
    QMimeData data;
    data.setUrls({QUrl("https://example.org/a.txt"), QUrl("sftp://host/b.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());  // the data carries addresses
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(true);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(window->tabs()->count(), 0);
    EXPECT_TRUE(asked.empty());

    QMimeData text;
    text.setText("no addresses");
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    plain.setAccepted(false);
    QApplication::sendEvent(window.get(), &plain);
    EXPECT_FALSE(plain.isAccepted());
}

TEST_F(TabRoadsTest, FilesDroppedOnATextTabOpenInOneBatchInTheOrderReported) {
    EditorWidget* target = open("target.txt", "drop here\n");
    const auto a = put("ä.txt", "a\n");
    const auto b = put("б.txt", "b\n");
    const auto c = put("ג.txt", "c\n");
    emit target->fileDropped(qpath(b));
    emit target->fileDropped(qpath(a));
    emit target->fileDropped(qpath(c));
    EXPECT_EQ(window->open_ways().pending_dropped_paths(), (QStringList{qpath(b), qpath(a), qpath(c)}));
    EXPECT_EQ(window->tabs()->count(), 1);  // nothing opens before the next turn
    ASSERT_TRUE(zun_test::wait_until([&] { return window->tabs()->count() == 4; }, 10000));
    EXPECT_TRUE(window->open_ways().pending_dropped_paths().isEmpty());
    EXPECT_EQ(tab_names(), (QStringList{"target.txt", "б.txt", "ä.txt", "ג.txt"}));
    EXPECT_EQ(window->tabs()->currentIndex(), 3);
}

TEST_F(TabRoadsTest, PathsFromOutsideOpenAndBringAMinimizedWindowForward) {
    const auto file = put("from outside.txt", "x\n");
    window->show();
    window->showMinimized();
    ASSERT_TRUE(zun_test::wait_until([&] { return window->isMinimized(); }, 5000));
    window->open_ways().handle_external_open({qpath(file)});
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(tab_names(), QStringList{"from outside.txt"});
    EXPECT_TRUE(zun_test::wait_until([&] { return window->isActiveWindow(); }, 5000));
}

TEST_F(TabRoadsTest, TheOpenDialogRefusesANonRegularFileAtOnce) {
    ASSERT_EQ(::mkfifo(scratch.path("fifo").c_str(), 0600), 0);
    open_answer = qpath(scratch.path("fifo"));
    window->open_ways().on_action_open_file();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "open file");
    EXPECT_EQ(asked[1], "warn Open: Failed to open " + scratch.path("fifo").string());
    open_answer.clear();
    window->open_ways().on_action_open_file();
    EXPECT_EQ(asked.size(), 3u);  // a cancelled dialog opens nothing
    EXPECT_EQ(window->tabs()->count(), 0);
}

// Recent menus ---------------------------------------------------------------------------

std::vector<zun_app::RecentMenuItem*> rows_of(QMenu* menu) {
    std::vector<zun_app::RecentMenuItem*> rows;
    for (QAction* action : menu->actions()) {
        if (auto* widget_action = qobject_cast<QWidgetAction*>(action)) {
            rows.push_back(qobject_cast<zun_app::RecentMenuItem*>(widget_action->defaultWidget()));
        }
    }
    return rows;
}

QMenu* recent_projects_menu(MainWindow& window) {
    for (QAction* action : window.findChild<QMenu*>("menuProject")->actions()) {
        if (action->text() == "&Recent Projects") return action->menu();
    }
    return nullptr;
}

TEST_F(TabRoadsTest, AnEmptyRecentListShowsOneDisabledLine) {
    for (QMenu* menu : {window->menus().open_recent_menu(), recent_projects_menu(*window)}) {
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_FALSE(menu->actions()[0]->isEnabled());
    }
    EXPECT_EQ(window->menus().open_recent_menu()->actions()[0]->text(), "No recent files");
    EXPECT_EQ(recent_projects_menu(*window)->actions()[0]->text(), "No recent projects");
}

TEST_F(TabRoadsTest, RecentRowsFlagSharedNamesOpenTheirEntryAndClearRecentEmptiesTheList) {
    const auto unique = put("日本語.md", "# 見出し\n");
    const auto one = put("a/README.md", "a\n");
    const auto two = put("b/README.md", "b\n");
    RecentFiles& recent = RecentFiles::instance();
    for (const auto& path : {two, unique, one}) recent.push(qpath(path));  // newest first: one, unique, two

    QMenu* menu = window->menus().open_recent_menu();
    emit menu->aboutToShow();
    const auto rows = rows_of(menu);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::pair<std::filesystem::path, bool>> expected = {{one, true}, {unique, false}, {two, true}};
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_NE(rows[i], nullptr);
        EXPECT_EQ(rows[i]->path(), qpath(expected[i].first)) << i;
        EXPECT_EQ(rows[i]->index(), int(i));
        EXPECT_EQ(rows[i]->ambiguous(), expected[i].second) << i;
    }
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), "Clear Recent");

    emit rows[1]->triggered();  // a click on the row
    EXPECT_EQ(tab_names(), QStringList{"日本語.md"});
    actions[2]->trigger();  // Return on the highlighted row
    EXPECT_EQ(tab_names(), (QStringList{"日本語.md", "README.md"}));
    EXPECT_EQ(window->tab_host().current_tab()->current_path(), two);
    actions[4]->trigger();
    EXPECT_TRUE(recent.items().isEmpty());
}

TEST_F(TabRoadsTest, RecentProjectRowsShowTheProjectNameAndFolder) {
    const auto project = put("Игра/.zun/.zunproject", "{}");
    const auto other = put("x/Игра/.zun/.zunproject", "{}");
    RecentFiles::projects().push(qpath(other));
    RecentFiles::projects().push(qpath(project));
    QMenu* menu = recent_projects_menu(*window);
    emit menu->aboutToShow();
    const auto rows = rows_of(menu);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->title(), QString::fromUtf8("Игра"));
    EXPECT_EQ(rows[0]->folder(), qpath(scratch.path("Игра")));
    EXPECT_EQ(rows[1]->folder(), qpath(scratch.path("x/Игра")));
    EXPECT_TRUE(rows[0]->ambiguous());
    EXPECT_TRUE(rows[1]->ambiguous());
}

TEST_F(TabRoadsTest, AGoneRecentFileAsksAndEachAnswerActs) {
    const auto gone = put("gone <b>soon&amp;.txt", "x\n");
    const QString path = qpath(gone);
    std::filesystem::remove(gone);
    RecentFiles::instance().push(path);
    const std::string question = "missing gone <b>soon&amp;.txt | " + gone.string();

    remove_answer = false;  // Keep in list
    window->open_ways().open_recent(path);
    ASSERT_EQ(asked, std::vector<std::string>{question});
    EXPECT_EQ(RecentFiles::instance().items(), QStringList{path});

    remove_answer = true;
    window->open_ways().open_recent(path);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(RecentFiles::instance().items().isEmpty());
    EXPECT_EQ(window->tabs()->count(), 0);

    ASSERT_EQ(::mkfifo(scratch.path("fifo").c_str(), 0600), 0);
    asked.clear();
    window->open_ways().open_recent(qpath(scratch.path("fifo")));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "warn Open: Failed to open " + scratch.path("fifo").string());
}

// The questions' own boxes: names as plain text, and the safe answer first.
TEST_F(TabRoadsTest, TheDefaultBoxesShowNamesAsPlainTextWithTheSafeDefault) {
    const WindowPrompts boxes = WindowPrompts::dialogs();
    struct Seen {
        QString title, text, informative, default_button;
        Qt::TextFormat format = Qt::AutoText;
        Qt::TextFormat informative_format = Qt::AutoText;
    };
    const auto inspect_then = [](Seen& seen, const QString& press) {
        QTimer::singleShot(0, [&seen, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.format = box->textFormat();
            seen.informative = box->informativeText();
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
                seen.informative_format = label->textFormat();
            seen.default_button = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text().remove('&') == press) button->click();
            }
        });
    };

    Seen missing;
    inspect_then(missing, "Keep in list");
    EXPECT_FALSE(boxes.ask_remove_recent(window.get(), "<i>a</i>.txt", "/tmp/<i>a</i>.txt"));
    EXPECT_EQ(missing.title, "File not found");
    EXPECT_EQ(missing.text, "<i>a</i>.txt is no longer at its saved path.");
    EXPECT_EQ(missing.format, Qt::PlainText);
    EXPECT_EQ(missing.informative, "/tmp/<i>a</i>.txt");
    EXPECT_EQ(missing.informative_format, Qt::PlainText);
    EXPECT_EQ(missing.default_button, "Remove from list");

    Seen removing;
    inspect_then(removing, "Remove from list");
    EXPECT_TRUE(boxes.ask_remove_recent(window.get(), "a.txt", "/tmp/a.txt"));

    Seen reopen;
    inspect_then(reopen, "Cancel");
    EXPECT_FALSE(boxes.ask_open(window.get(), "Reopen with Encoding", "<b>x</b>"));
    EXPECT_EQ(reopen.format, Qt::PlainText);
    EXPECT_EQ(reopen.default_button.remove('&'), "Cancel");

    Seen info;
    inspect_then(info, "OK");
    boxes.inform(window.get(), "PDF", "<b>y</b>");
    EXPECT_EQ(info.format, Qt::PlainText);
}

// Tabs without a file --------------------------------------------------------------------

TEST_F(TabRoadsTest, NewOpensUntitledInTheEncodingOfTheSetting) {
    struct Case {
        const char* setting;
        editor::encoding::TextEncoding expected;
        int checked;  // position in the Encoding menu
    };
    const Case cases[] = {
        {"windows-1251", editor::encoding::TextEncoding::Windows1251, 4},
        {"utf-16le", editor::encoding::TextEncoding::Utf16Le, 2},
        {"no such encoding", editor::encoding::TextEncoding::Utf8, 0},
    };
    QMenu* encodings = window->menus().encoding_menu();
    for (const Case& c : cases) {
        settings().setValue("settings/file/encoding", QString::fromLatin1(c.setting));
        zun_test::QtMessageCapture log;
        window->open_ways().on_action_new();
        EditorWidget* tab = window->tab_host().current_editor();
        ASSERT_NE(tab, nullptr) << c.setting;
        EXPECT_EQ(tab->current_encoding(), c.expected) << c.setting;
        EXPECT_TRUE(tab->path_empty());
        EXPECT_FALSE(tab->is_dirty());
        EXPECT_EQ(label_of(tab), "[Untitled]");
        EXPECT_TRUE(encodings->actions()[c.checked]->isChecked()) << c.setting;
    }
    settings().reset_key("settings/file/encoding");
    EXPECT_TRUE(asked.empty());
}

TEST_F(TabRoadsTest, ATextOpenedBesideIsAnUntitledModifiedTabWithTheGivenTitle) {
    window->open_road().open_file_in_tab(qpath(put("notes.txt", "\xcf\xf0\xe8\xe2\xe5\xf2\n")), false,
                             editor::encoding::TextEncoding::Windows1251);
    EditorWidget* source = window->tab_host().current_editor();
    ASSERT_NE(source, nullptr);
    const std::string recovered = "Привет, мир 😀\nשלום עולם\n" + std::string(100000, 'x') + "\n";
    emit source->openBesideRequested(QString::fromStdString(recovered), "notes.txt (recovered)");

    ASSERT_EQ(window->tabs()->count(), 2);
    EditorWidget* beside = window->tab_host().current_editor();
    ASSERT_NE(beside, source);
    EXPECT_TRUE(beside->path_empty());
    EXPECT_TRUE(beside->is_dirty());
    EXPECT_EQ(beside->title, "notes.txt (recovered)");
    EXPECT_EQ(label_of(beside), "notes.txt (recovered)*");
    EXPECT_EQ(text_of(*beside), recovered);
    EXPECT_EQ(beside->current_encoding(), editor::encoding::TextEncoding::Windows1251);
    EXPECT_EQ(text_of(*source), "Привет\n");
    // Its record is written at once, not after the next pause.
    const QString record = window->recovery_keeper()->file_of(beside);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_TRUE(QFileInfo(record).isFile());
}

// When unsaved edits are set not to be kept, the log says that instead of
// claiming a failed write.
TEST_F(TabRoadsTest, ATabOpenedBesideThatIsNotKeptSaysWhyInTheLog) {
    EditorWidget* source = open("a.txt", "a\n");
    for (const bool keep : {false, true}) {
        settings().setValue("settings/session/keepUnsaved", keep);
        zun_test::QtMessageCapture log;
        emit source->openBesideRequested("текст", "a.txt (recovered)");
        const QString said = log.warnings().filter("recovery: ").join("\n");
        EXPECT_EQ(said.contains("not kept"), !keep) << said.toStdString();
        if (!keep) EXPECT_FALSE(said.contains("could not be written")) << said.toStdString();
    }
    settings().reset_key("settings/session/keepUnsaved");
}

TEST_F(TabRoadsTest, ThePdfTextLayerOpensAsAnUntitledDocument) {
    ASSERT_NE(pdf_fixture(), nullptr);
    const std::string layer = "Страница 1 😀\nעמוד\n" + std::string(120000, 'z') + "\n";
    const auto pdf = put("report.v2.pdf", "%PDF-1.7 fake\n" + layer);
    const int released = pdf_fixture_releases();
    window->open_ways().on_pdf_extract(qpath(pdf));
    ASSERT_EQ(window->tabs()->count(), 1);
    auto* rich = qobject_cast<zun_app::RichEditorWidget*>(window->tabs()->currentWidget());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->document()->toPlainText(), QString::fromStdString(layer));
    EXPECT_TRUE(rich->path_empty());
    EXPECT_TRUE(rich->is_dirty());
    EXPECT_EQ(label_of(rich), "report.v2.pdf*");
    EXPECT_EQ(pdf_fixture_releases(), released + 1);
    EXPECT_TRUE(asked.empty());
}

TEST_F(TabRoadsTest, APdfWithoutTextOrUnreadableOpensNothing) {
    ASSERT_NE(pdf_fixture(), nullptr);
    ASSERT_EQ(::mkfifo(scratch.path("pipe.pdf").c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::optional<std::string> bytes;  // none: leave the path as it is
        std::string said;
    };
    const std::string no_text = "inform PDF: The PDF has no text layer (possibly a scan).";
    const Case cases[] = {
        {"scan.pdf", "%PDF-1.4 only a picture\n", no_text},
        {"broken.pdf", "FAIL\nwhatever\n", no_text},
        {"missing.pdf", std::nullopt, "warn PDF: Failed to read file: " + scratch.path("missing.pdf").string()},
        {"pipe.pdf", std::nullopt, "warn PDF: Failed to read file: " + scratch.path("pipe.pdf").string()},
    };
    for (const Case& c : cases) {
        asked.clear();
        if (c.bytes) put(c.name, *c.bytes);
        window->open_ways().on_pdf_extract(qpath(scratch.path(c.name)));
        EXPECT_EQ(asked, std::vector<std::string>{c.said}) << c.name;
        EXPECT_EQ(window->tabs()->count(), 0) << c.name;
    }
}

// Tab wiring -----------------------------------------------------------------------------

TEST_F(TabRoadsTest, LabelsFollowTheNameTitleAndDirtyFlag) {
    auto* image = add(new OtherKindTab);
    const int index = window->tabs()->indexOf(image);
    struct Step {
        std::function<void()> act;
        QString label;
    };
    const auto* bar = window->tabs()->tabBar();
    const Step steps[] = {
        {[&] { image->set_dirty(true); }, "[Untitled]*"},
        {[&] { image->set_dirty(false); }, "[Untitled]"},
        {[&] { image->title = "Скан 😀"; image->set_dirty(true); }, QString::fromUtf8("Скан 😀*")},
        {[&] { image->set_file(put("фото.png", "png")); }, QString::fromUtf8("фото.png*")},
        {[&] { image->set_dirty(false); }, QString::fromUtf8("фото.png")},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(window->tabs()->tabText(index), step.label);
        EXPECT_EQ(bar->tabData(index).toBool(), image->is_dirty()) << step.label.toStdString();
        EXPECT_EQ(window->windowTitle(), step.label + " — Zun");
    }

    EditorWidget* text = open("старое имя.txt", "x\n");
    ASSERT_TRUE(text->save_as(scratch.path("новое имя.txt")));
    EXPECT_EQ(label_of(text), QString::fromUtf8("новое имя.txt"));
}

TEST_F(TabRoadsTest, ReadOutsComeOnlyFromTheCurrentTab) {
    EditorWidget* back = open("back.txt", "b\n");
    auto* pdf = add(new zun_app::PdfViewerWidget);
    auto* table = add(new zun_app::CsvTableWidget(zun_app::plugin_manager()));
    auto* rich = add(new zun_app::RichEditorWidget(nullptr, zun_app::plugin_manager()));
    EditorWidget* front = open("front.txt", "f\n");
    const zun_app::EditorStatusBarState& state = window->status().editor_status_bar()->state();
    using Read = std::function<QString()>;
    const Read line_col = [&] { return state.line_col ? QString("%1:%2").arg(state.line_col->first).arg(state.line_col->second) : QString(); };
    struct Case {
        QWidget* tab;
        std::function<void()> emit_it;
        Read read;
        QString shown;
    };
    const Case cases[] = {
        {back, [&] { emit back->cursorPositionChanged(40, 2); }, line_col, "40:2"},
        {back, [&] { emit back->branchChanged("функция/ветка"); }, [&] { return state.branch.value_or("none"); },
         QString::fromUtf8("функция/ветка")},
        {table, [&] { emit table->rowColChanged(12, 3); }, line_col, "12:3"},
        {rich, [&] { emit rich->wordCountChanged(1234); }, [&] { return state.words ? QString::number(*state.words) : QString(); },
         "1234"},
        {pdf, [&] { emit pdf->pageChanged(3, 9); },
         [&] { return state.page ? QString("%1/%2").arg(state.page->first).arg(state.page->second) : QString(); }, "3/9"},
    };
    for (const Case& c : cases) {
        window->tabs()->setCurrentWidget(front);
        const QString before = c.read();
        c.emit_it();
        EXPECT_EQ(c.read(), before) << c.shown.toStdString();
        window->tabs()->setCurrentWidget(c.tab);
        c.emit_it();
        EXPECT_EQ(c.read(), c.shown);
    }
    window->tabs()->setCurrentWidget(back);
    emit back->branchChanged("");
    EXPECT_FALSE(state.branch.has_value());
}

TEST_F(TabRoadsTest, TabMessagesAndHelpRequestsReachTheWindow) {
    EditorWidget* text = open("a.txt", "a\n");
    emit text->statusMessage("Сохранено: a.txt");
    EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromUtf8("Сохранено: a.txt"));
    auto* rich = add(new zun_app::RichEditorWidget(nullptr, zun_app::plugin_manager()));
    emit rich->statusMessage("rich says");
    EXPECT_EQ(window->statusBar()->currentMessage(), "rich says");

    zun_test::QtMessageCapture log;
    emit rich->helpRequested({"10-basics/tabs", "close"});
    EXPECT_TRUE(log.all().contains("help: open 10-basics/tabs#close")) << log.all().join("\n").toStdString();
}

TEST_F(TabRoadsTest, LanguageServerSyncIsForwardedOnlyWhileASessionRuns) {
    ASSERT_NE(lsp_fixture(), nullptr);
    EditorWidget* text = open("main.cpp", "int main() {}\n");
    const QString path = qpath(scratch.path("main.cpp"));
    emit text->lspSync(EditorWidget::kLspOpened, path, "int main() {}\n");
    EXPECT_TRUE(window->lsp().lsp_manager()->open_documents().isEmpty());

    settings().setValue("settings/lsp/clangdPath", "zun-no-such-server");
    settings().setValue("settings/lsp/enabled", true);
    ASSERT_TRUE(window->lsp().lsp_manager()->running());
    const QString other = qpath(scratch.path("other.cpp"));
    emit text->lspSync(EditorWidget::kLspOpened, other, "int x;\n");
    EXPECT_TRUE(window->lsp().lsp_manager()->open_documents().contains(other));
    emit text->lspSync(7, other, QString());  // no such kind
    EXPECT_TRUE(window->lsp().lsp_manager()->open_documents().contains(other));
    emit text->lspSync(EditorWidget::kLspClosed, other, QString());
    EXPECT_FALSE(window->lsp().lsp_manager()->open_documents().contains(other));
    settings().setValue("settings/lsp/enabled", false);
    settings().reset_key("settings/lsp/clangdPath");
}

QAction* edit_action(MainWindow& window, const char* text) {
    for (QAction* action : window.findChild<QMenu*>("menuEdit")->actions()) {
        if (action->text() == QLatin1String(text)) return action;
    }
    return nullptr;
}

TEST_F(TabRoadsTest, UndoAndRedoAreOffWhileTheCurrentTabEditsABlockInItsPreview) {
    QAction* undo = edit_action(*window, "&Undo");
    QAction* redo = edit_action(*window, "&Redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EditorWidget* other = open("other.md", "# a\n");
    auto* image = add(new zun_app::ImageViewerWidget);
    EditorWidget* current = open("current.md", "# b\n");
    struct Step {
        std::function<void()> act;
        bool enabled;
    };
    const Step steps[] = {
        {[&] { other->set_block_edit_open(true); }, true},  // not the current tab
        {[&] { current->set_block_edit_open(true); }, false},
        {[&] { window->tabs()->setCurrentWidget(image); }, true},
        {[&] { window->tabs()->setCurrentWidget(other); }, false},
        {[&] { other->set_block_edit_open(false); }, true},
        {[&] { window->tabs()->setCurrentWidget(current); }, false},
        {[&] { current->set_block_edit_open(false); }, true},
    };
    int i = 0;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(undo->isEnabled(), step.enabled) << "step " << i;
        EXPECT_EQ(redo->isEnabled(), step.enabled) << "step " << i;
        ++i;
    }
}

// Encoding and line-separator commands -----------------------------------------------------

// The checked entry's text, or "none".
std::string checked_in(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->isCheckable() && action->isChecked()) return action->text().toStdString();
    }
    return "none";
}

bool all_enabled(QMenu* menu, bool enabled) {
    for (QAction* action : menu->actions()) {
        if (action->isCheckable() && action->isEnabled() != enabled) return false;
    }
    return true;
}

QAction* texted(QMenu* menu, const char* text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String(text)) return action;
    }
    return nullptr;
}

void set_mode(EditorWidget* editor, editor::DocumentMode mode) {
    editor->document()->mode = mode;
    editor->document()->limits = editor::limits_for_mode(mode);
}

TEST_F(TabRoadsTest, TheMenusFollowTheCurrentTabKindAndSizeMode) {
    ASSERT_NE(reopen_menu(), nullptr);
    ASSERT_NE(eol_menu(), nullptr);
    struct Case {
        const char* name;
        std::function<void()> make;
        bool eol_enabled;
        std::string eol_checked;
        bool encodings_enabled;
        std::string encoding_checked;
        bool reopen_enabled;
    };
    const Case cases[] = {
        {"text, Normal", [&] { open("crlf.txt", "один\r\nдва\r\n"); }, true, "Windows (CRLF)", true, "UTF-8", true},
        {"text, LargeText",
         [&] {
             set_mode(open("large.txt", "\xef\xbb\xbfline\rline\r"), editor::DocumentMode::LargeText);
             window->menus().encoding().update_line_separators_menu();
             window->menus().encoding().update_encoding_menu();
         },
         false, "Mac (CR)", true, "UTF-8 with BOM", true},
        {"text, HugeSlice",
         [&] {
             set_mode(open("huge.txt", "a\nb\n"), editor::DocumentMode::HugeSlice);
             window->menus().encoding().update_line_separators_menu();
             window->menus().encoding().update_encoding_menu();
         },
         false, "Unix (LF)", false, "UTF-8", false},
        {"untitled text", [&] { window->open_ways().on_action_new(); }, true, "Unix (LF)", true, "UTF-8", false},
        {"text not decoded",
         [&] {
             open("raw.txt", "raw\n")->document()->keep_bytes = true;
             window->menus().encoding().update_line_separators_menu();
             window->menus().encoding().update_encoding_menu();
         },
         true, "Unix (LF)", false, "UTF-8", true},
        {"PDF", [&] { add(new zun_app::PdfViewerWidget); }, false, "none", false, "none", false},
        {"table", [&] { add(new zun_app::CsvTableWidget(zun_app::plugin_manager())); }, false, "none", false, "none", false},
        {"image", [&] { add(new zun_app::ImageViewerWidget); }, false, "none", false, "none", false},
        {"rich document", [&] { add(new zun_app::RichEditorWidget(nullptr, zun_app::plugin_manager())); }, false,
         "none", false, "none", false},
    };
    for (const Case& c : cases) {
        c.make();
        emit window->menus().encoding_menu()->aboutToShow();
        EXPECT_TRUE(all_enabled(eol_menu(), c.eol_enabled)) << c.name;
        EXPECT_EQ(checked_in(eol_menu()), c.eol_checked) << c.name;
        EXPECT_TRUE(all_enabled(window->menus().encoding_menu(), c.encodings_enabled)) << c.name;
        EXPECT_EQ(checked_in(window->menus().encoding_menu()), c.encoding_checked) << c.name;
        EXPECT_EQ(reopen_menu()->isEnabled(), c.reopen_enabled) << c.name;
    }
}

TEST_F(TabRoadsTest, ConvertingToTheCurrentEncodingAddsNoUndoStep) {
    EditorWidget* editor = open("plain.txt", "Привет 😀\n");
    ASSERT_NE(editor, nullptr);
    texted(window->menus().encoding_menu(), "UTF-8")->trigger();
    EXPECT_FALSE(editor->document()->can_undo());
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(window->tabs()->tabText(0), "plain.txt");

    texted(window->menus().encoding_menu(), "UTF-16 LE")->trigger();
    EXPECT_TRUE(editor->document()->can_undo());
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf16Le);
    EXPECT_EQ(window->tabs()->tabText(0), "plain.txt*");
    EXPECT_EQ(checked_in(window->menus().encoding_menu()), "UTF-16 LE");
    editor->undo();
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
}

TEST_F(TabRoadsTest, SettingTheLineSeparatorIsOneUndoableStep) {
    EditorWidget* editor = open("lf.txt", "א\nב\n");
    for (QAction* action : eol_menu()->actions()) {
        if (action->text() == "Mac (CR)") action->trigger();
    }
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Cr);
    EXPECT_EQ(checked_in(eol_menu()), "Mac (CR)");
    EXPECT_EQ(window->tabs()->tabText(0), "lf.txt*");
    editor->undo();
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
}

TEST_F(TabRoadsTest, ReopeningAsksOnlyForADirtyTabAndCancelLeavesItAlone) {
    EditorWidget* editor = open("cp.txt", "Привет\n");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->current_encoding(), TextEncoding::Utf8);

    texted(reopen_menu(), "Windows-1251")->trigger();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Windows1251);
    EXPECT_NE(text_of(*editor), "Привет\n");
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(checked_in(window->menus().encoding_menu()), "Windows-1251");

    window->menus().encoding().on_action_set_eol(editor::EolKind::Crlf);
    ASSERT_TRUE(editor->is_dirty());
    const std::string shown = text_of(*editor);
    open_question_answer = false;
    texted(reopen_menu(), "CP866")->trigger();
    ASSERT_EQ(asked, std::vector<std::string>{
                         "ask Reopen with Encoding: Unsaved changes in cp.txt will be lost. Reopen it in CP866?"});
    EXPECT_TRUE(editor->is_dirty());
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Crlf);
    EXPECT_EQ(text_of(*editor), shown);
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Windows1251);

    open_question_answer = true;
    texted(reopen_menu(), "UTF-8")->trigger();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(text_of(*editor), "Привет\n");
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
    EXPECT_EQ(window->tabs()->tabText(0), "cp.txt");
}

TEST_F(TabRoadsTest, BytesTheChosenEncodingCannotReadAreReportedAndNothingElseIsTried) {
    EditorWidget* editor = open("wide.txt", "שלום 😀\n");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    // Both need their byte-order mark, which the file does not begin with.
    for (const char* chosen : {"UTF-16 BE", "UTF-8 with BOM"}) {
        asked.clear();
        texted(reopen_menu(), chosen)->trigger();
        ASSERT_EQ(asked, std::vector<std::string>{std::string("warn Reopen with Encoding: wide.txt cannot be read as ") +
                                                  chosen + "."});
        EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8) << chosen;
        EXPECT_EQ(text_of(*editor), "שלום 😀\n") << chosen;
        EXPECT_EQ(checked_in(window->menus().encoding_menu()), "UTF-8") << chosen;
    }

    std::filesystem::remove(scratch.path("wide.txt"));
    asked.clear();
    texted(reopen_menu(), "UTF-16 LE")->trigger();
    ASSERT_EQ(asked, std::vector<std::string>{"warn Reopen with Encoding: Failed to open wide.txt"});
}

TEST_F(TabRoadsTest, CommandsWithAnotherTabKindCurrentDoNothing) {
    EditorWidget* editor = open("a.txt", "a\n");
    add(new zun_app::PdfViewerWidget);
    window->menus().encoding().on_action_set_eol(editor::EolKind::Crlf);
    window->menus().encoding().on_action_convert_encoding(TextEncoding::Cp866);
    window->menus().encoding().on_action_reopen_with_encoding(TextEncoding::Cp866);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    EXPECT_FALSE(editor->is_dirty());
}

}  // namespace
