// The search rules settings blocks, offscreen, on real rule files in a
// configuration folder of the test's own: saving on leaving an editor (and
// not writing what did not change), the set commands and their names, the
// conflict bar's roads, outside saves the watcher has not read yet, read and
// write errors, the file head's commands, the "Syntax" link and the
// ignore-file setting.
#include <sys/stat.h>
#include <utime.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTextCursor>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/rule_files_test_support.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/search_panel/settings/search_rules_prompts.h"
#include "app/settings_themes/settings/settings_store.h"
#include "qt_printers.h"
#include "url_catcher.h"

namespace {

using zun_app::RuleFile;
using zun_app::SearchRuleFiles;
using zun_app::SearchRulesBlocks;
using zun_app::SearchRulesPrompts;
using zun_app::SettingsStore;
using zun_app::file_sets::UserSet;

constexpr char kGitignoreKey[] = "settings/search/useGitignore";
constexpr int kNameRole = Qt::UserRole + 1;

// Gives one message a translation that looks like markup.
class MarkupTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "RuleFiles") == 0 && qstrcmp(source, "The file does not hold a JSON object") == 0) {
            return QStringLiteral("<b>not</b> an object");
        }
        return {};
    }
};

class SearchRulesBlocksTest : public zun_test::RuleFilesTest {
protected:
    void SetUp() override {
        RuleFilesTest::SetUp();
        SettingsStore::instance().reset_key(QLatin1String(kGitignoreKey));
        saved_prompts_ = SearchRulesPrompts::current();
        SearchRulesPrompts& prompts = SearchRulesPrompts::current();
        prompts.confirm = [this](QWidget*, const QString& title, const QString& text) {
            questions.append(title + QStringLiteral(": ") + text);
            return confirm_answer;
        };
        prompts.ask_text = [this](QWidget*, const QString& title, const QString& label,
                                  const QString& text) -> std::optional<QString> {
            asked.append(title + QLatin1Char('|') + label + QLatin1Char('|') + text);
            if (answers.isEmpty()) return std::nullopt;
            const QString answer = answers.takeFirst();
            return answer.isNull() ? text : answer;
        };
    }
    void TearDown() override {
        blocks_.reset();
        SearchRulesPrompts::current() = saved_prompts_;
    }

    // Puts `bytes` in a rule file and reads it, as if it had been there.
    void store(RuleFile file, const QByteArray& bytes) {
        put(path(file), bytes);
        files().read(file);
    }

    SearchRulesBlocks& make() {
        blocks_.reset();
        blocks_ = std::make_unique<SearchRulesBlocks>();
        blocks_->resize(700, 900);
        blocks_->show();
        return *blocks_;
    }
    SearchRulesBlocks& blocks() const { return *blocks_; }
    template <class T>
    T* child(const QString& name) const {
        T* widget = blocks_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QPlainTextEdit* excludes() const { return child<QPlainTextEdit>(QStringLiteral("searchExcludes")); }
    QPlainTextEdit* patterns() const { return child<QPlainTextEdit>(QStringLiteral("fileSetPatterns")); }
    QPlainTextEdit* editor(RuleFile file) const { return file == RuleFile::Excludes ? excludes() : patterns(); }
    QListWidget* list() const { return child<QListWidget>(QStringLiteral("fileSetList")); }
    QPushButton* button(const QString& name) const { return child<QPushButton>(name); }
    static QString prefix(RuleFile file) {
        return file == RuleFile::Excludes ? QStringLiteral("searchExcludes") : QStringLiteral("fileSets");
    }
    QWidget* conflict(RuleFile file) const { return child<QWidget>(prefix(file) + QStringLiteral("Conflict")); }
    QLabel* error_label(RuleFile file) const { return child<QLabel>(prefix(file) + QStringLiteral("Error")); }
    QAction* restore_action() const { return child<QAction>(QStringLiteral("fileSetRestore")); }
    QAction* menu_action(RuleFile file, int index) const {
        QMenu* menu = child<QToolButton>(prefix(file) + QStringLiteral("Menu"))->menu();
        emit menu->aboutToShow();
        return menu->actions().at(index);
    }

    // Replaces the editor's text as typing does (the document becomes modified).
    static void type(QPlainTextEdit* editor, const QString& text) {
        QTextCursor cursor(editor->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }
    static void leave(QWidget* editor) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(editor, &out);
    }
    void select_set(const QString& name) {
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->item(row)->data(kNameRole).toString() == name) return list()->setCurrentRow(row);
        }
        ADD_FAILURE() << "no set " << name.toStdString();
    }
    QString shown_set() const {
        const QListWidgetItem* item = list()->currentItem();
        return item != nullptr ? item->data(kNameRole).toString() : QString();
    }
    QListWidgetItem* item_of(const QString& name) const {
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->item(row)->data(kNameRole).toString() == name) return list()->item(row);
        }
        return nullptr;
    }
    bool has_edited_tag(const QString& name) const {
        QWidget* tag = list()->itemWidget(item_of(name));
        return tag != nullptr && tag->findChild<QLabel*>(QStringLiteral("fileSetEdited")) != nullptr;
    }
    static QList<UserSet> stored() { return SearchRuleFiles::instance().stored_sets(); }

    bool confirm_answer = true;
    QStringList questions;
    QStringList asked;
    QStringList answers;  // a null string accepts the offered text

private:
    std::unique_ptr<SearchRulesBlocks> blocks_;
    SearchRulesPrompts saved_prompts_;
};

void set_old_mtime(const QString& path) {
    struct utimbuf times {
        1000000000, 1000000000
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST_F(SearchRulesBlocksTest, UntouchedEditorsWriteNothing) {
    for (const bool with_files : {true, false}) {
        SCOPED_TRACE(with_files ? "files exist" : "no files");
        if (with_files) {
            store(RuleFile::Excludes, "a/\n\n  # c\n");
            store(RuleFile::FileSets, R"({"Mine": [" *.m "]})");
            set_old_mtime(path(RuleFile::Excludes));
            set_old_mtime(path(RuleFile::FileSets));
        }
        SearchRulesBlocks& blocks = make();
        for (const QString& set : {QStringLiteral("Mine"), QStringLiteral("cpp")}) {
            if (with_files || set == QLatin1String("cpp")) select_set(set);
            leave(excludes());
            leave(patterns());
        }
        blocks.apply_pending();
        blocks.hide();
        for (RuleFile file : {RuleFile::Excludes, RuleFile::FileSets}) {
            const QFileInfo info(path(file));
            EXPECT_EQ(info.exists(), with_files);
            if (with_files) {
                EXPECT_EQ(info.lastModified().toSecsSinceEpoch(), 1000000000);
            }
        }
        QFile::remove(path(RuleFile::Excludes));
        QFile::remove(path(RuleFile::FileSets));
        files().reload();
    }
}

TEST_F(SearchRulesBlocksTest, ExcludeLinesAreWrittenAsTheyAreAndSetLinesTrimmed) {
    store(RuleFile::FileSets, R"({"Mine": []})");
    make();
    type(excludes(), QStringLiteral("a/\n\n  # c  \n日本/\nשלום/"));
    ASSERT_TRUE(excludes()->document()->isModified());
    leave(excludes());
    EXPECT_EQ(contents(path(RuleFile::Excludes)), QByteArray("a/\n\n  # c  \n日本/\nשלום/\n"));
    EXPECT_FALSE(excludes()->document()->isModified());

    select_set(QStringLiteral("Mine"));
    type(patterns(), QStringLiteral("  *.x  \n\n\t*.y\n😀*.txt\n"));
    leave(patterns());
    EXPECT_EQ(stored(), (QList<UserSet>{{"Mine", {"*.x", "*.y", "😀*.txt"}}}));
    EXPECT_EQ(patterns()->toPlainText(), QStringLiteral("*.x\n*.y\n😀*.txt"));
    EXPECT_FALSE(patterns()->document()->isModified());
    EXPECT_EQ(shown_set(), QStringLiteral("Mine"));
}

TEST_F(SearchRulesBlocksTest, EditingABuiltInMakesAnOverrideThatRestoreRemoves) {
    make();
    select_set(QStringLiteral("python"));
    EXPECT_FALSE(has_edited_tag(QStringLiteral("python")));
    EXPECT_FALSE(restore_action()->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("fileSetDelete"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("fileSetRename"))->isEnabled());

    type(patterns(), QStringLiteral("*.py\n*.pyx"));
    leave(patterns());
    EXPECT_EQ(contents(path(RuleFile::FileSets)), QByteArray("{\n  \"python\": [\"*.py\",\"*.pyx\"]\n}\n"));
    EXPECT_TRUE(has_edited_tag(QStringLiteral("python")));
    EXPECT_TRUE(restore_action()->isEnabled());
    EXPECT_EQ(shown_set(), QStringLiteral("python"));

    restore_action()->trigger();
    EXPECT_EQ(contents(path(RuleFile::FileSets)), QByteArray("{}\n"));
    EXPECT_EQ(patterns()->toPlainText(), QStringLiteral("*.py\n*.pyi\n*.pyw"));
    EXPECT_FALSE(has_edited_tag(QStringLiteral("python")));
    EXPECT_FALSE(restore_action()->isEnabled());
    EXPECT_EQ(shown_set(), QStringLiteral("python"));
}

TEST_F(SearchRulesBlocksTest, CreateAndCopyOfferFreeNames) {
    make();
    answers = {QString(), QString()};
    button(QStringLiteral("fileSetCreate"))->click();
    button(QStringLiteral("fileSetCreate"))->click();
    EXPECT_EQ(asked, (QStringList{"New set|Set name|New set", "New set|Set name|New set 2"}));
    EXPECT_EQ(stored(), (QList<UserSet>{{"New set", {}}, {"New set 2", {}}}));
    EXPECT_EQ(shown_set(), QStringLiteral("New set 2"));
    EXPECT_FALSE(patterns()->isReadOnly());

    // A copy of a built-in set is named after its display name and takes the
    // lines in the editor, unsaved ones included.
    select_set(QStringLiteral("cpp"));
    type(patterns(), QStringLiteral("*.c\n*.h"));
    button(QStringLiteral("fileSetCopy"))->click();
    EXPECT_EQ(shown_set(), QStringLiteral("C++ (copy)"));
    EXPECT_EQ(zun_app::file_sets::resolve(QStringLiteral("C++ (copy)")), (QStringList{"*.c", "*.h"}));
    button(QStringLiteral("fileSetCopy"))->click();
    EXPECT_EQ(shown_set(), QStringLiteral("C++ (copy) (copy)"));
    select_set(QStringLiteral("cpp"));
    button(QStringLiteral("fileSetCopy"))->click();
    EXPECT_EQ(shown_set(), QStringLiteral("C++ (copy) 2"));
    EXPECT_EQ(zun_app::file_sets::resolve(QStringLiteral("C++ (copy) 2")).value_or(QStringList()).size(), 14);
}

TEST_F(SearchRulesBlocksTest, RenameRejectsTakenNames) {
    struct Case {
        const char* name;
        std::optional<QString> answer;  // none: the box is cancelled
        bool rejected;
        QString shown_after;
    };
    const Case cases[] = {
        {"another user set in other letters", QStringLiteral("OTHER"), true, QStringLiteral("Mine")},
        {"a built-in id", QStringLiteral("Cpp"), true, QStringLiteral("Mine")},
        {"a free name, trimmed", QStringLiteral("  Fresh  "), false, QStringLiteral("Fresh")},
        {"its own name in other letters", QStringLiteral("MINE"), false, QStringLiteral("MINE")},
        {"blank", QStringLiteral("   "), false, QStringLiteral("Mine")},
        {"cancelled", std::nullopt, false, QStringLiteral("Mine")},
    };
    const QByteArray start = R"({"Mine": ["*.m"], "Other": ["*.o"]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(RuleFile::FileSets, start);
        make();
        select_set(QStringLiteral("Mine"));
        answers.clear();
        if (c.answer) answers.append(*c.answer);
        button(QStringLiteral("fileSetRename"))->click();
        QLabel* name_error = child<QLabel>(QStringLiteral("fileSetNameError"));
        EXPECT_EQ(!name_error->isHidden(), c.rejected);
        if (c.rejected) {
            EXPECT_EQ(name_error->text(), QStringLiteral("A set with this name exists"));
            EXPECT_EQ(contents(path(RuleFile::FileSets)), start);
        }
        EXPECT_EQ(shown_set(), c.shown_after);
        EXPECT_EQ(zun_app::file_sets::resolve(c.shown_after), QStringList{"*.m"});
    }
}

TEST_F(SearchRulesBlocksTest, DeletingAUserSetLeavesNoSetShown) {
    store(RuleFile::FileSets, R"({"Mine": ["*.m"], "Other": ["*.o"]})");
    make();
    select_set(QStringLiteral("Mine"));
    button(QStringLiteral("fileSetDelete"))->click();
    EXPECT_EQ(stored(), (QList<UserSet>{{"Other", {"*.o"}}}));
    EXPECT_TRUE(shown_set().isEmpty());
    EXPECT_TRUE(patterns()->toPlainText().isEmpty());
    EXPECT_TRUE(patterns()->isReadOnly());
    EXPECT_FALSE(button(QStringLiteral("fileSetCopy"))->isEnabled());
}

// One editor with unsaved text and its file changed on disk, for each road
// out of the conflict.
struct ConflictSetup {
    RuleFile file;
    QByteArray base;     // the file when the editor took its text
    QString mine;        // typed into the editor
    QByteArray outside;  // what another program saved
    QByteArray mine_written;
};

const ConflictSetup kConflicts[] = {
    {RuleFile::Excludes, "base/\n", QStringLiteral("mine/\n日本/"), "outside/\n", "mine/\n日本/\n"},
    {RuleFile::FileSets, R"({"Mine": ["*.base"]})", QStringLiteral("*.mine"),
     R"({"Mine": ["*.outside"], "New": ["*.n"]})", "{\n  \"Mine\": [\"*.mine\"],\n  \"New\": [\"*.n\"]\n}\n"},
};

class ConflictTest : public SearchRulesBlocksTest {
protected:
    // Builds the blocks over `setup` with the editor modified, then lets the
    // watcher bring in the outside save.
    void start(const ConflictSetup& setup, const QByteArray& outside) {
        store(RuleFile::Excludes, "");
        store(RuleFile::FileSets, "{}");
        store(setup.file, setup.base);
        make();
        if (setup.file == RuleFile::FileSets) select_set(QStringLiteral("Mine"));
        type(editor(setup.file), setup.mine);
        QSignalSpy changed(&files(), &SearchRuleFiles::changed);
        put(path(setup.file), outside);
        ASSERT_TRUE(zun_test::wait_until([&] { return !changed.isEmpty(); }, zun_test::kWatchTimeoutMs));
    }
    QString file_text(const ConflictSetup& setup) const {
        return setup.file == RuleFile::Excludes ? files().excludes().join(QLatin1Char('\n'))
                                                : files().stored_sets().first().patterns.join(QLatin1Char('\n'));
    }
};

TEST_F(ConflictTest, TheSameTextOnDiskIsNoConflict) {
    for (const ConflictSetup& setup : kConflicts) {
        SCOPED_TRACE(int(setup.file));
        start(setup, setup.mine_written);
        EXPECT_TRUE(conflict(setup.file)->isHidden());
        EXPECT_FALSE(editor(setup.file)->document()->isModified());
    }
}

TEST_F(ConflictTest, DifferentTextShowsTheBarAndLeavingDoesNotSave) {
    for (const ConflictSetup& setup : kConflicts) {
        SCOPED_TRACE(int(setup.file));
        start(setup, setup.outside);
        EXPECT_FALSE(conflict(setup.file)->isHidden());
        leave(editor(setup.file));
        EXPECT_EQ(contents(path(setup.file)), setup.outside);
        EXPECT_TRUE(editor(setup.file)->document()->isModified());
        EXPECT_EQ(editor(setup.file)->toPlainText(), setup.mine);
    }
}

TEST_F(ConflictTest, LoadTakesTheFile) {
    for (const ConflictSetup& setup : kConflicts) {
        SCOPED_TRACE(int(setup.file));
        start(setup, setup.outside);
        button(prefix(setup.file) + QStringLiteral("Load"))->click();
        EXPECT_TRUE(conflict(setup.file)->isHidden());
        EXPECT_EQ(editor(setup.file)->toPlainText(), file_text(setup));
        EXPECT_FALSE(editor(setup.file)->document()->isModified());
        EXPECT_EQ(contents(path(setup.file)), setup.outside);
    }
}

TEST_F(ConflictTest, KeepMineWritesTheEditorAndKeepsTheRestOfTheFile) {
    for (const ConflictSetup& setup : kConflicts) {
        SCOPED_TRACE(int(setup.file));
        start(setup, setup.outside);
        button(prefix(setup.file) + QStringLiteral("KeepMine"))->click();
        EXPECT_TRUE(conflict(setup.file)->isHidden());
        EXPECT_EQ(contents(path(setup.file)), setup.mine_written);
        EXPECT_FALSE(editor(setup.file)->document()->isModified());
    }
}

TEST_F(ConflictTest, HidingDropsTheConflictingEditAndSavesTheOther) {
    for (const ConflictSetup& setup : kConflicts) {
        SCOPED_TRACE(int(setup.file));
        start(setup, setup.outside);
        const RuleFile other = setup.file == RuleFile::Excludes ? RuleFile::FileSets : RuleFile::Excludes;
        if (other == RuleFile::FileSets) select_set(QStringLiteral("go"));
        type(editor(other), QStringLiteral("*.other"));
        blocks().hide();
        EXPECT_EQ(contents(path(setup.file)), setup.outside);
        EXPECT_EQ(editor(setup.file)->toPlainText(), file_text(setup));
        EXPECT_FALSE(editor(setup.file)->document()->isModified());
        if (other == RuleFile::Excludes) {
            EXPECT_EQ(files().excludes(), QStringList{"*.other"});
        } else {
            EXPECT_EQ(zun_app::file_sets::resolve(QStringLiteral("go")), QStringList{"*.other"});
        }
    }
}

// Another program saves just before the editor is left, before the
// watcher's pause is over: the save is seen and not written over.
TEST_F(SearchRulesBlocksTest, AnOutsideSaveNotYetReadIsNotOverwritten) {
    for (const ConflictSetup& setup : kConflicts) {
        SCOPED_TRACE(int(setup.file));
        store(setup.file, setup.base);
        make();
        if (setup.file == RuleFile::FileSets) select_set(QStringLiteral("Mine"));
        type(editor(setup.file), setup.mine);
        put(path(setup.file), setup.outside);
        leave(editor(setup.file));
        EXPECT_EQ(contents(path(setup.file)), setup.outside);
        EXPECT_FALSE(conflict(setup.file)->isHidden());
        EXPECT_TRUE(editor(setup.file)->document()->isModified());
    }
}

TEST_F(SearchRulesBlocksTest, AReadErrorOfTheSetsDisablesEverySetCommand) {
    MarkupTranslator translator;
    QCoreApplication::installTranslator(&translator);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString label;
    };
    const Case cases[] = {
        {"syntax error", "{\n\"Mine\" [\"*.m\"]\n}", QStringLiteral("file-sets.json:2 — ")},
        {"not an object, translated to markup", "[]", QStringLiteral("file-sets.json:1 — <b>not</b> an object")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(RuleFile::FileSets, c.bytes);
        make();
        select_set(QStringLiteral("cpp"));
        EXPECT_EQ(shown_set(), QStringLiteral("cpp"));
        EXPECT_TRUE(patterns()->isReadOnly());
        for (const char* name : {"fileSetCreate", "fileSetCopy", "fileSetRename", "fileSetDelete"}) {
            EXPECT_FALSE(button(QLatin1String(name))->isEnabled()) << name;
        }
        EXPECT_FALSE(restore_action()->isEnabled());
        QLabel* label = error_label(RuleFile::FileSets);
        EXPECT_FALSE(label->isHidden());
        EXPECT_TRUE(label->text().startsWith(c.label)) << label->text().toStdString();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(excludes()->isReadOnly());
    }
    QCoreApplication::removeTranslator(&translator);

    // Every label showing outside text is plain text; the link is the one exception.
    for (QLabel* label : blocks().findChildren<QLabel*>()) {
        if (label->objectName() == QLatin1String("searchExcludesSyntax")) continue;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }

    // Fixed on disk: the commands come back.
    QSignalSpy changed(&files(), &SearchRuleFiles::changed);
    put(path(RuleFile::FileSets), "{}");
    ASSERT_TRUE(zun_test::wait_until([&] { return !changed.isEmpty(); }, zun_test::kWatchTimeoutMs));
    EXPECT_TRUE(error_label(RuleFile::FileSets)->isHidden());
    EXPECT_TRUE(button(QStringLiteral("fileSetCreate"))->isEnabled());
    EXPECT_FALSE(patterns()->isReadOnly());
}

TEST_F(SearchRulesBlocksTest, AnUnreadableExcludeFileIsNotWrittenOver) {
    const QByteArray big(zun_app::rule_files::kMaxBytes + 1, 'x');
    store(RuleFile::Excludes, "small/\n");
    make();
    type(excludes(), QStringLiteral("mine/"));
    put(path(RuleFile::Excludes), big);
    leave(excludes());
    EXPECT_EQ(QFileInfo(path(RuleFile::Excludes)).size(), big.size());
    EXPECT_TRUE(excludes()->isReadOnly());
    EXPECT_TRUE(error_label(RuleFile::Excludes)->text().endsWith(QStringLiteral("The file is larger than 1 MB")));
}

// A link into a folder that does not exist reads as a missing file and
// cannot be written.
void break_writes(const QString& path) {
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(QFileInfo(path).absolutePath() + QStringLiteral("/no/such/folder/file"), path));
}

TEST_F(SearchRulesBlocksTest, WriteFailuresAreShownAndRetried) {
    make();
    break_writes(path(RuleFile::Excludes));
    type(excludes(), QStringLiteral("mine/"));
    leave(excludes());
    EXPECT_EQ(error_label(RuleFile::Excludes)->text(),
              QStringLiteral("search-excludes.gitignore could not be written."));
    EXPECT_TRUE(excludes()->document()->isModified());
    QFile::remove(path(RuleFile::Excludes));
    leave(excludes());
    EXPECT_EQ(contents(path(RuleFile::Excludes)), QByteArray("mine/\n"));
    EXPECT_TRUE(error_label(RuleFile::Excludes)->isHidden());
    EXPECT_FALSE(excludes()->document()->isModified());

    break_writes(path(RuleFile::FileSets));
    answers = {QStringLiteral("Mine")};
    button(QStringLiteral("fileSetCreate"))->click();
    EXPECT_EQ(error_label(RuleFile::FileSets)->text(), QStringLiteral("file-sets.json could not be written."));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(SearchRulesBlocksTest, OpenAsFile) {
    struct Case {
        RuleFile file;
        bool writable;
        QByteArray made;
    };
    const Case cases[] = {
        {RuleFile::Excludes, true, "pending/\n"},
        {RuleFile::FileSets, true, "{}\n"},
        {RuleFile::Excludes, false, {}},
        {RuleFile::FileSets, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.file)) + (c.writable ? " writable" : " not writable"));
        QFile::remove(path(c.file));
        files().reload();
        if (!c.writable) break_writes(path(c.file));
        make();
        // An unsaved edit is saved first.
        if (c.file == RuleFile::Excludes) type(excludes(), QStringLiteral("pending/"));
        QSignalSpy opened(&blocks(), &SearchRulesBlocks::openFileRequested);
        button(prefix(c.file) + QStringLiteral("Open"))->click();
        if (c.writable) {
            ASSERT_EQ(opened.count(), 1);
            EXPECT_EQ(opened.first().first().toString(), path(c.file));
            EXPECT_EQ(contents(path(c.file)), c.made);
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(error_label(c.file)->text(),
                      SearchRuleFiles::file_name(c.file) + QStringLiteral(" could not be written."));
        }
        QFile::remove(path(c.file));
    }
}

TEST_F(SearchRulesBlocksTest, TheFileMenuSavesRestoresAndResets) {
    store(RuleFile::Excludes, "saved/\n");
    make();
    EXPECT_FALSE(menu_action(RuleFile::Excludes, 1)->isEnabled());
    type(excludes(), QStringLiteral("saved/\nunsaved/"));
    menu_action(RuleFile::Excludes, 0)->trigger();  // Save as Default
    EXPECT_EQ(contents(files().default_path(RuleFile::Excludes)), QByteArray("saved/\nunsaved/\n"));
    EXPECT_TRUE(menu_action(RuleFile::Excludes, 1)->isEnabled());
    EXPECT_TRUE(questions.isEmpty());

    type(excludes(), QStringLiteral("later/"));
    leave(excludes());
    confirm_answer = false;
    menu_action(RuleFile::Excludes, 1)->trigger();  // Restore Default, declined
    menu_action(RuleFile::Excludes, 2)->trigger();  // Reset to Factory, declined
    EXPECT_EQ(questions, (QStringList{"Restore Default: The current rules will be replaced.",
                                      "Reset to Factory: The current rules will be replaced."}));
    EXPECT_EQ(contents(path(RuleFile::Excludes)), QByteArray("later/\n"));

    confirm_answer = true;
    type(excludes(), QStringLiteral("dropped/"));
    menu_action(RuleFile::Excludes, 1)->trigger();
    EXPECT_EQ(contents(path(RuleFile::Excludes)), QByteArray("saved/\nunsaved/\n"));
    EXPECT_EQ(excludes()->toPlainText(), QStringLiteral("saved/\nunsaved/"));
    EXPECT_FALSE(excludes()->document()->isModified());
    EXPECT_TRUE(conflict(RuleFile::Excludes)->isHidden());

    store(RuleFile::FileSets, R"({"Mine": ["*.m"]})");
    menu_action(RuleFile::FileSets, 2)->trigger();
    EXPECT_FALSE(QFileInfo::exists(path(RuleFile::FileSets)));
    EXPECT_EQ(item_of(QStringLiteral("Mine")), nullptr);
    menu_action(RuleFile::Excludes, 2)->trigger();
    EXPECT_EQ(excludes()->toPlainText(), zun_app::factory_excludes().join(QLatin1Char('\n')));
}

// An exclude file over the read cap is not saved as a cut default copy.
TEST_F(SearchRulesBlocksTest, SaveAsDefaultRefusesAnOversizeFile) {
    make();
    put(path(RuleFile::Excludes), QByteArray(zun_app::rule_files::kMaxBytes + 1, 'x'));
    menu_action(RuleFile::Excludes, 0)->trigger();
    EXPECT_FALSE(QFileInfo::exists(files().default_path(RuleFile::Excludes)));
    EXPECT_FALSE(error_label(RuleFile::Excludes)->isHidden());
    EXPECT_TRUE(error_label(RuleFile::Excludes)->text().endsWith(QStringLiteral("The file is larger than 1 MB")));
}

TEST_F(SearchRulesBlocksTest, TheSyntaxLinkOpensAnHttpsAddress) {
    zun_test::UrlCatcher catcher({QStringLiteral("https")});
    make();
    QLabel* link = child<QLabel>(QStringLiteral("searchExcludesSyntax"));
    const QRegularExpressionMatch href = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(link->text());
    ASSERT_TRUE(href.hasMatch());
    emit link->linkActivated(href.captured(1));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(catcher.urls.first().isValid());
    EXPECT_TRUE(link->text().contains(QStringLiteral(">Syntax</a>")));
}

TEST_F(SearchRulesBlocksTest, RespectGitignoreReadsAnyStoredFormAndWritesABool) {
    const std::pair<QVariant, bool> stored_values[] = {
        {QVariant(), true},  // the catalogue default
        {QVariant(false), false},
        {QVariant(QStringLiteral("false")), false},
        {QVariant(QStringLiteral("true")), true},
    };
    for (const auto& [value, checked] : stored_values) {
        SCOPED_TRACE(value.toString().toStdString());
        QSettings settings;
        if (value.isValid()) {
            settings.setValue(QLatin1String(kGitignoreKey), value);
        } else {
            settings.remove(QLatin1String(kGitignoreKey));
        }
        settings.sync();
        make();
        QCheckBox* box = child<QCheckBox>(QStringLiteral("searchUseGitignore"));
        EXPECT_EQ(box->isChecked(), checked);
        box->click();
        const QVariant written = SettingsStore::instance().value(QLatin1String(kGitignoreKey));
        EXPECT_EQ(written.typeId(), QMetaType::Bool);
        EXPECT_EQ(written.toBool(), !checked);
    }
}

}  // namespace

