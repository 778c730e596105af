// The ways into the open road, the recent menus and the commands that make
// tabs without a file, on a whole window.
#include "app/projects/panels/project_tree_panel.h"
#include "app/shell/window/tab_roads_fixture.h"

#include <dlfcn.h>

namespace {

using namespace zun_test;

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

// Ways into the open road ---------------------------------------------------------------

TEST_F(TabRoadsTest, ABatchOpensProjectsFirstThenTheRestInOrderAndTheLastFileStaysCurrent) {
    const auto project = put("game/.zun/.zunproject", R"({"folders": [{"path": "."}]})");
    std::filesystem::create_directory(scratch.path("src"));
    const auto first = put("первый 📄.txt", "один\n");
    const auto second = put("שני.txt", "שתיים\n");

    // Every status message, every change of the active root (an opened
    // project makes its folder active) and every newly current tab, in order.
    QStringList events;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty()) events << "status " + text;
    });
    zun_app::ProjectTreePanel* folders = window->side_panel().folders_panel();
    QObject::connect(folders, &zun_app::ProjectTreePanel::activeRootChanged,
                     [&] { events << "active " + folders->active_root(); });
    QObject::connect(window->tabs(), &QTabWidget::currentChanged, [&](int index) {
        if (auto* tab = qobject_cast<DocumentTab*>(window->tabs()->widget(index)))
            events << "tab " + qpath(tab->current_path().filename());
    });
    window->open_ways().open_paths({qpath(first), qpath(scratch.path("src")), qpath(project), qpath(second)});

    ASSERT_EQ(events.size(), 4) << events.join(" / ").toStdString();
    EXPECT_EQ(events[0], "active " + qpath(scratch.path("game"))) << events[0].toStdString();
    EXPECT_EQ(events[1], "tab " + qpath(first.filename()));
    EXPECT_EQ(events[2], "status Opened folder: " + qpath(scratch.path("src")));
    EXPECT_EQ(events[3], "tab " + qpath(second.filename()));
    EXPECT_EQ(window->projects().open_projects().size(), 1u);
    EXPECT_EQ(folders->free_roots(), QStringList{qpath(scratch.path("src"))});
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

}  // namespace
