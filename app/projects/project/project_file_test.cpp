#include "app/projects/project/project_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/projects/project/project_error_texts.h"
#include "app/projects/project/project_object.h"
#include "qt_printers.h"
#include "scratch_dir.h"
#include "socket_node.h"

namespace {

using namespace zun_app;
using project::Error;
namespace fs = std::filesystem;

QString text(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

std::string golden(const char* name) { return ScratchDir::read(fs::path(ZUN_PROJECT_GOLDEN_DIR) / name); }

// Inode and modification time: an edit that changes nothing keeps both.
struct Stamp {
    ino_t inode = 0;
    timespec mtime{};
    bool operator==(const Stamp& o) const {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
Stamp stamp_of(const fs::path& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return {st.st_ino, st.st_mtim};
}

// python3's json.load of the written file equals the input object (read by
// python, a leading byte-order mark allowed) after `edit`, python code that
// changes `o`. The written file must hold no byte-order mark.
::testing::AssertionResult python_agrees(const fs::path& written, const fs::path& input, const char* edit) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) return ::testing::AssertionSuccess() << "no python3";
    const char* script =
        "import json, sys\n"
        "o = json.load(open(sys.argv[2], encoding='utf-8-sig'))\n"
        "exec(sys.argv[3])\n"
        "w = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "sys.exit(0 if w == o else 1)\n";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), text(written), text(input),
                           QString::fromUtf8(edit)});
    if (!process.waitForFinished(60000)) return ::testing::AssertionFailure() << "python3 did not finish";
    if (process.exitCode() == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "python3 disagrees after `" << edit << "`: "
                                         << process.readAllStandardError().toStdString();
}

class ProjectFile : public ::testing::Test {
protected:
    void TearDown() override { project::detail::set_write_fault(nullptr); }

    // "<scratch>/<folder>/.zun/.zunproject" holding `bytes`.
    fs::path write_project(const std::string& folder, const std::string& bytes) {
        const fs::path file = dir_.path(folder) / ".zun" / ".zunproject";
        fs::create_directories(file.parent_path());
        ScratchDir::write_to(file, bytes);
        return file;
    }
    QString folder(const std::string& name) const { return text(dir_.path(name)); }

    ScratchDir dir_;
};

TEST_F(ProjectFile, IsNamedByItsTwoLastNames) {
    struct Case {
        const char* path;
        bool here;    // names compared exactly
        bool folded;  // names compared ignoring case
    };
    const Case cases[] = {
        {"/home/ana/game/.zun/.zunproject", true, true},
        {".zun/.zunproject", true, true},
        {"/проекты/книга/.zun/.zunproject", true, true},
        {"/home/ana/game/.ZUN/.ZunProject", false, true},
        {"/home/ana/.zun/.zun/.zunproject", false, false},  // the folder's parent is ".zun" itself
        {"/home/ana/.Zun/.zun/.zunproject", true, false},
        {"/home/ana/game/.zunproject", false, false},
        {"/home/ana/game/zun/.zunproject", false, false},
        {"/home/ana/game/.zun/.zunproject/", false, false},
        {"/home/ana/game/.zun/.zunproject.bak", false, false},
        {"/home/ana/game/.zun/x.json", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(project::is_project_file(path), c.here) << c.path;
        EXPECT_EQ(project::is_project_file(path, PathRules{true, true}), c.folded) << c.path;
    }
}

TEST_F(ProjectFile, LoadCodesByContent) {
    struct Case {
        std::string bytes;
        Error error;
    };
    const Case cases[] = {
        {R"({"version": 1, "folders": [{"path": "."}]})", Error::None},
        {"\xEF\xBB\xBF" R"({"version": 1})", Error::None},
        {R"({"version": 1.0})", Error::None},
        {R"({"version": 0})", Error::None},
        {R"({"version": -3})", Error::None},
        {R"({})", Error::None},
        {R"({"folders": []})", Error::None},
        {R"({"version": 1.5})", Error::Newer},
        {R"({"version": 2, "folders": {}})", Error::Newer},  // the version is judged first
        {R"({"version": 9007199254740993})", Error::Newer},
        {R"({"version": "1"})", Error::Damaged},
        {R"({"version": null})", Error::Damaged},
        {R"({"version": true})", Error::Damaged},
        {R"({"version": [1]})", Error::Damaged},
        {R"({"folders": {}})", Error::Damaged},
        {R"({"folders": "."})", Error::Damaged},
        {R"({"folders": null})", Error::Damaged},
        {"{\"name\": \"\xff\xfe\"}", Error::Damaged},  // not UTF-8 inside a string
        {"{\"name\": \"Ka\xc3\"}", Error::Damaged},     // a cut sequence
        {R"([{"folders": []}])", Error::Damaged},
        {R"(null)", Error::Damaged},
        {R"({"version": 1)", Error::Damaged},
        {R"({} {})", Error::Damaged},
        {"", Error::Damaged},
        {"\xEF\xBB\xBF", Error::Damaged},
    };
    for (const Case& c : cases) {
        const fs::path file = write_project("p", c.bytes);
        const project::Result result = project::load(text(file));
        EXPECT_EQ(result.error, c.error) << c.bytes;
        if (!result.ok()) {
            EXPECT_TRUE(result.folders.isEmpty() && result.name.isEmpty()) << c.bytes;
            EXPECT_FALSE(result.keep_unsaved.has_value() || result.autosave.has_value()) << c.bytes;
        }
    }
}

TEST_F(ProjectFile, LoadCodesByWhatIsAtThePath) {
    const std::string valid = R"({"name": "x"})";
    fs::create_directories(dir_.path("odd/.zun"));
    ScratchDir::write_to(dir_.path("odd/.zun/x.json"), valid);
    ScratchDir::write_to(dir_.path("plain"), valid);
    fs::create_directories(dir_.path("folder/.zun/.zunproject"));
    fs::create_directories(dir_.path("fifo/.zun"));
    ASSERT_EQ(::mkfifo(dir_.path("fifo/.zun/.zunproject").c_str(), 0600), 0);
    fs::create_directories(dir_.path("socket/.zun"));
    ASSERT_TRUE(make_socket_node(dir_.path("socket/.zun/.zunproject")));
    fs::create_directories(dir_.path("dangling/.zun"));
    fs::create_symlink(dir_.path("nowhere"), dir_.path("dangling/.zun/.zunproject"));

    const std::string padded = R"({"name": "full"})";
    write_project("cap", padded + std::string(project::kMaxProjectFileBytes - padded.size(), ' '));
    write_project("over", padded + std::string(project::kMaxProjectFileBytes - padded.size() + 1, ' '));
    // 4 GiB, sparse: read whole it would take the memory of the machine.
    const fs::path huge = write_project("huge", padded);
    fs::resize_file(huge, uint64_t{4} << 30);

    struct Case {
        const char* path;
        Error error;
    };
    const Case cases[] = {
        {"odd/.zun/x.json", Error::NotFound},
        {"absent/.zun/.zunproject", Error::NotFound},
        {"plain/.zun/.zunproject", Error::NotFound},  // a regular file where a folder goes
        {"dangling/.zun/.zunproject", Error::NotFound},
        {"folder/.zun/.zunproject", Error::Unreadable},
        {"fifo/.zun/.zunproject", Error::Unreadable},  // at once: nothing writes into it
        {"socket/.zun/.zunproject", Error::Unreadable},
        {"cap/.zun/.zunproject", Error::None},
        {"over/.zun/.zunproject", Error::Damaged},
        {"huge/.zun/.zunproject", Error::Damaged},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project::load(text(dir_.path(c.path))).error, c.error) << c.path;
    }
}

TEST_F(ProjectFile, LoadGivesCleanFoldersOnceEachTheNameAndTheOverrides) {
    const fs::path file = write_project("Игра", R"({
        "name": "  Игра 🎮  ",
        "keepUnsaved": true,
        "autosave": "yes",
        "folders": [
            {"path": "sub/.."},
            {"path": "."},
            {"path": "PROJECT/"},
            {"path": "../Assets"},
            {"path": "../assets"},
            {"path": "art/../other"},
            {"path": "caf\u00e9"},
            {"path": "cafe\u0301"},
            {"path": "src\\engine"},
            {"path": "C:\\Work\\Art"},
            {"path": "//nas/share"},
            {"path": ""}, {"note": "no path"}, {"path": 7}, 5, "text", null,
            {"path": "../assets/"}
        ]
    })");
    // The absolute form of the project folder, written with a trailing "/".
    std::string bytes = ScratchDir::read(file);
    bytes.replace(bytes.find("PROJECT/"), 8, dir_.path("Игра").string() + "/");
    ScratchDir::write_to(file, bytes);

    const project::Result result = project::load(text(file));
    ASSERT_EQ(result.error, Error::None);
    const QString base = folder("Игра");
    const QStringList expected = {
        base,
        folder("Assets"),
        folder("assets"),  // another folder on Linux
        base + QStringLiteral("/other"),
        base + QStringLiteral("/caf\u00e9"),
        base + QStringLiteral("/cafe\u0301"),  // NFC and NFD are two names here
        base + QStringLiteral("/src/engine"),
        QStringLiteral("C:/Work/Art"),
        QStringLiteral("//nas/share"),
    };
    EXPECT_EQ(result.folders, expected);
    EXPECT_EQ(result.name, QStringLiteral("Игра 🎮"));
    EXPECT_EQ(result.keep_unsaved, std::optional<bool>(true));
    EXPECT_EQ(result.autosave, std::nullopt);

    // Names that give the default name, the project folder's own.
    for (const char* name : {R"("   ")", R"("")", "null", "42", R"(["x"])"}) {
        write_project("Игра", std::string(R"({"name": )") + name + "}");
        EXPECT_EQ(project::load(text(file)).name, QStringLiteral("Игра")) << name;
    }
    // Duplicate keys: the last one counts, as the JSON reader gives it.
    write_project("Игра", R"({"name": "first", "name": "second", "autosave": true, "autosave": false})");
    const project::Result duplicates = project::load(text(file));
    EXPECT_EQ(duplicates.name, QStringLiteral("second"));
    EXPECT_EQ(duplicates.autosave, std::optional<bool>(false));
}

TEST_F(ProjectFile, CreateWritesTheGoldenFile) {
    const fs::path file = dir_.path("Игра 🎮/.zun/.zunproject");
    const QString path = text(file);
    const project::Result created = project::create(path, folder("Игра 🎮"));
    ASSERT_EQ(created.error, Error::None);
    EXPECT_EQ(ScratchDir::read(file), golden("created.zunproject"));
    EXPECT_EQ(created.folders, QStringList{folder("Игра 🎮")});
    EXPECT_EQ(created.name, QStringLiteral("Игра 🎮"));
    ScratchDir::write_to(dir_.path("empty.json"), "{}");
    EXPECT_TRUE(python_agrees(file, dir_.path("empty.json"),
                              "o.update(version=1, name='Игра 🎮', folders=[{'path': '.'}])"));

    // Over an existing file, for another folder: written again.
    EXPECT_EQ(project::create(path, folder("shared/art")).error, Error::None);
    EXPECT_EQ(project::load(path).folders, QStringList{folder("shared/art")});
    EXPECT_TRUE(python_agrees(file, dir_.path("empty.json"),
                              "o.update(version=1, name='Игра 🎮', folders=[{'path': '../shared/art'}])"));
    EXPECT_EQ(project::create(path, QStringLiteral("D:\\Art")).folders, QStringList{QStringLiteral("D:/Art")});
}

TEST_F(ProjectFile, CreateRefusals) {
    ScratchDir::write_to(dir_.path("blocked"), "");  // a file where ".zun"'s parent goes
    struct Case {
        fs::path file;
        QString folder;
        Error error;
    };
    const Case cases[] = {
        {dir_.path("a/.zun/.zunproject"), QStringLiteral("relative/dir"), Error::NotAbsolute},
        {dir_.path("a/.zun/.zunproject"), QString(), Error::NotAbsolute},
        {dir_.path("a/.zun/other.json"), folder("a"), Error::NotWritten},
        {dir_.path("blocked/.zun/.zunproject"), folder("blocked"), Error::NotWritten},
    };
    for (const Case& c : cases) {
        const project::Result result = project::create(text(c.file), c.folder);
        EXPECT_EQ(result.error, c.error) << c.file;
        EXPECT_TRUE(result.folders.isEmpty() && result.name.isEmpty()) << c.file;
        EXPECT_FALSE(fs::exists(c.file)) << c.file;
    }
    EXPECT_FALSE(fs::exists(dir_.path("a/.zun")));  // nothing made for a refused folder
}

// Unknown keys (a 64-bit integer, nested objects, an escaped U+0000) and
// unusable "folders" elements survive every edit; each step is checked
// against its golden file and by python against the edit done on the input.
TEST_F(ProjectFile, EditsKeepWhatTheyDoNotKnow) {
    const fs::path input = fs::path(ZUN_PROJECT_GOLDEN_DIR) / "unknown-keys.input";
    const fs::path file = write_project("Карта", golden("unknown-keys.input"));
    const QString path = text(file);
    const fs::path expected = dir_.path("expected.json");
    fs::copy_file(input, expected);

    struct Step {
        std::function<project::Result()> edit;
        const char* golden;
        const char* python;
        QStringList folders;
        QString name;
    };
    const Step steps[] = {
        {[&] { return project::add_folder(path, folder("assets 🎨")); }, "unknown-keys.added",
         "o['folders'].append({'path': '../assets 🎨'}); o['version'] = 1",
         {folder("Карта"), folder("shared"), folder("assets 🎨")}, QStringLiteral("Карта")},
        {[&] { return project::set_name(path, QStringLiteral("  Новая карта\t")); }, "unknown-keys.renamed",
         "o['name'] = 'Новая карта'", {folder("Карта"), folder("shared"), folder("assets 🎨")},
         QStringLiteral("Новая карта")},
        {[&] { return project::remove_folder(path, folder("shared/")); }, "unknown-keys.removed",
         "o['folders'] = [f for f in o['folders'] if not (isinstance(f, dict) and f.get('path') == '../shared')]",
         {folder("Карта"), folder("assets 🎨")}, QStringLiteral("Новая карта")},
    };
    for (const Step& step : steps) {
        const project::Result result = step.edit();
        ASSERT_EQ(result.error, Error::None) << step.golden;
        EXPECT_EQ(ScratchDir::read(file), golden(step.golden)) << step.golden;
        EXPECT_TRUE(python_agrees(file, expected, step.python)) << step.golden;
        EXPECT_EQ(result.folders, step.folders) << step.golden;
        EXPECT_EQ(result.name, step.name) << step.golden;
        EXPECT_EQ(result.autosave, std::optional<bool>(false)) << step.golden;
        fs::copy_file(file, expected, fs::copy_options::overwrite_existing);
    }
}

TEST_F(ProjectFile, OnlyAddFolderAddsTheVersion) {
    const std::string bytes = R"({"folders": [{"path": "."}, {"path": "../twice"}, {"path": "../twice/"}]})";
    struct Case {
        const char* label;
        std::function<project::Result(const QString&)> edit;
        bool versioned;
        int folders;
    };
    const Case cases[] = {
        {"add", [&](const QString& p) { return project::add_folder(p, folder("new")); }, true, 3},
        {"rename", [&](const QString& p) { return project::set_name(p, QStringLiteral("Имя")); }, false, 2},
        // A folder listed twice, in two written forms: both elements go.
        {"remove", [&](const QString& p) { return project::remove_folder(p, folder("twice")); }, false, 1},
    };
    for (const Case& c : cases) {
        const fs::path file = write_project("v", bytes);
        const project::Result result = c.edit(text(file));
        ASSERT_EQ(result.error, Error::None) << c.label;
        EXPECT_EQ(result.folders.size(), c.folders) << c.label;
        EXPECT_EQ(ScratchDir::read(file).find("\"version\": 1") != std::string::npos, c.versioned) << c.label;
    }
}

TEST_F(ProjectFile, AnEditThatChangesNothingWritesNothing) {
    const std::string bytes = R"({"name": "Игра", "folders": [{"path": "."}, {"path": "../Logs"}]})";
    struct Case {
        const char* label;
        std::function<project::Result(const QString&)> edit;
    };
    const Case cases[] = {
        {"add present", [&](const QString& p) { return project::add_folder(p, folder("g/sub/..")); }},
        {"add relative", [&](const QString& p) { return project::add_folder(p, QStringLiteral("new")); }},
        {"add empty", [&](const QString& p) { return project::add_folder(p, QString()); }},
        {"remove absent", [&](const QString& p) { return project::remove_folder(p, folder("logs")); }},
        {"remove relative", [&](const QString& p) { return project::remove_folder(p, QStringLiteral("../Logs")); }},
        {"same name", [&](const QString& p) { return project::set_name(p, QStringLiteral(" Игра ")); }},
        {"blank name", [&](const QString& p) { return project::set_name(p, QStringLiteral(" \t ")); }},
    };
    for (const Case& c : cases) {
        const fs::path file = write_project("g", bytes);
        const Stamp before = stamp_of(file);
        const project::Result result = c.edit(text(file));
        EXPECT_EQ(result.error, Error::None) << c.label;
        EXPECT_EQ(result.folders, (QStringList{folder("g"), folder("Logs")})) << c.label;
        EXPECT_EQ(stamp_of(file), before) << c.label;
        EXPECT_EQ(ScratchDir::read(file), bytes) << c.label;
    }
}

TEST_F(ProjectFile, EditsOfAnUnreadableFileChangeNothing) {
    struct Case {
        std::string bytes;
        Error error;
    };
    const Case cases[] = {{R"({"version": 2})", Error::Newer}, {R"({"folders": 1})", Error::Damaged}, {"{", Error::Damaged}};
    for (const Case& c : cases) {
        const fs::path file = write_project("bad", c.bytes);
        const QString path = text(file);
        for (const project::Result& result : {project::add_folder(path, folder("x")), project::remove_folder(path, folder("bad")),
                                              project::set_name(path, QStringLiteral("y"))}) {
            EXPECT_EQ(result.error, c.error) << c.bytes;
            EXPECT_TRUE(result.folders.isEmpty() && result.name.isEmpty()) << c.bytes;
        }
        EXPECT_EQ(ScratchDir::read(file), c.bytes);
    }
    EXPECT_EQ(project::add_folder(folder("none/.zun/.zunproject"), folder("x")).error, Error::NotFound);
}

TEST_F(ProjectFile, WritesKeepTheModeAndTheLink) {
    // A project file behind a link: the target is replaced, the link stays.
    fs::create_directories(dir_.path("linked/.zun"));
    fs::create_directories(dir_.path("store"));
    ScratchDir::write_to(dir_.path("store/real.json"), R"({"name": "по ссылке"})");
    ::chmod(dir_.path("store/real.json").c_str(), 0640);
    const fs::path link = dir_.path("linked/.zun/.zunproject");
    fs::create_symlink("../../store/real.json", link);

    const project::Result result = project::set_name(text(link), QStringLiteral("переименован"));
    ASSERT_EQ(result.error, Error::None);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(project::load(text(link)).name, QStringLiteral("переименован"));
    struct stat st{};
    ASSERT_EQ(::stat(dir_.path("store/real.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProjectFile, AFailedWriteKeepsTheOldFileAndReportsTheOldContent) {
    const std::string bytes = R"({"name": "Старое", "folders": [{"path": "."}, {"path": "../extra"}]})";
    project::detail::set_write_fault([](const QString&) { return true; });
    struct Case {
        const char* label;
        std::function<project::Result(const QString&)> edit;
    };
    const Case cases[] = {
        {"add", [&](const QString& p) { return project::add_folder(p, folder("new")); }},
        {"remove", [&](const QString& p) { return project::remove_folder(p, folder("extra")); }},
        {"rename", [&](const QString& p) { return project::set_name(p, QStringLiteral("Новое")); }},
    };
    for (const Case& c : cases) {
        const fs::path file = write_project("w", bytes);
        const Stamp before = stamp_of(file);
        const project::Result result = c.edit(text(file));
        EXPECT_EQ(result.error, Error::NotWritten) << c.label;
        EXPECT_EQ(result.folders, (QStringList{folder("w"), folder("extra")})) << c.label;
        EXPECT_EQ(result.name, QStringLiteral("Старое")) << c.label;
        EXPECT_EQ(ScratchDir::read(file), bytes) << c.label;
        EXPECT_EQ(stamp_of(file), before) << c.label;
        // No temporary file is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1) << c.label;
    }
    const project::Result created = project::create(folder("fresh/.zun/.zunproject"), folder("fresh"));
    EXPECT_EQ(created.error, Error::NotWritten);
    EXPECT_TRUE(created.folders.isEmpty() && created.name.isEmpty());
    EXPECT_FALSE(fs::exists(dir_.path("fresh/.zun/.zunproject")));
}

TEST_F(ProjectFile, ErrorTexts) {
    const QString file = folder("Игра/.zun/.zunproject");
    struct Case {
        Error error;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {Error::None, "", ""},
        {Error::NotFound, "Project not found", "Игра is no longer at its saved path."},
        {Error::Unreadable, "Cannot Open Project", "Zun project file could not be read."},
        {Error::Damaged, "Cannot Open Project", "Zun project file is damaged: it is not a valid project."},
        {Error::Newer, "Cannot Open Project",
         "Zun project was saved by a newer version of Zun and cannot be opened by this one."},
        {Error::NotWritten, "Cannot Open Project", "Zun project file could not be written."},
        {Error::NotAbsolute, "Cannot Open Project", "Zun project file could not be written."},
    };
    for (const Case& c : cases) {
        const project::ErrorTexts texts = project::error_texts(c.error, file);
        EXPECT_EQ(texts.title, QString::fromUtf8(c.title)) << static_cast<int>(c.error);
        EXPECT_EQ(texts.text, QString::fromUtf8(c.text)) << static_cast<int>(c.error);
    }
}

}  // namespace
