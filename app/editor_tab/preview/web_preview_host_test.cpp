// The web preview host on the real plug-in files, staged under the names
// and suffixes each case needs in a folder of its own: which file it binds,
// what it keeps, what it unloads, and the warning line of each missing one.
#include <QJsonObject>
#include <QPluginLoader>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/editor_tab/preview/web_preview_host.h"
#include "plugin_staging.h"
#include "scratch_dir.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const QJsonObject kRendererMeta{{"id", "org.zun.pagepaint"}, {"name", "WebView Renderer"}, {"version", "1.0.0"}};
const QJsonObject kMarkdownMeta{
    {"id", "org.zun.diagram_preview"}, {"name", "Markdown + Mermaid Preview"}, {"version", "1.0.0"}};
const QJsonObject kHtmlMeta{{"id", "org.zun.html_viewer"}, {"name", "HTML Preview"}, {"version", "1.0.0"}};

const std::string kNoRenderer = "Markdown preview falls back to plain text, HTML preview is off";
const std::string kNoMarkdown = "Markdown preview falls back to plain text (no mermaid diagrams)";
const std::string kNoHtml = "HTML preview is off";

std::string warning(const char* name, const fs::path& dir, const std::string& consequence) {
    return "[WARN][WebPreviewHost] Missing " + std::string(name) + " in " + dir.string() + " — " + consequence + "\n";
}

// Whether Qt's loader holds `file` loaded. Qt keeps the code of every
// plug-in file it opened mapped (it never lets the dynamic loader unmap it),
// so an unloaded plug-in is one no loader holds any more.
bool qt_holds(const fs::path& file) { return QPluginLoader(QString::fromStdString(file.string())).isLoaded(); }

// The host's own lines of `written` (the web engine's library may add its
// own warning when it is first loaded after the application object).
std::string host_lines(const std::string& written) {
    std::istringstream lines(written);
    std::string line;
    std::string kept;
    while (std::getline(lines, line)) {
        if (line.rfind("[WARN][WebPreviewHost]", 0) == 0) kept += line + "\n";
    }
    return kept;
}

class WebPreviewHostTest : public testing::Test {
protected:
    void SetUp() override { use_folder("веб плагины"); }

    // A folder of its own for each staging: the dynamic loader knows a
    // library by its path, so a path is never staged twice.
    void use_folder(const std::string& name) {
        dir_ = scratch_.path() / name;
        fs::create_directory(dir_);
    }

    fs::path stage(const char* fixture, const std::string& name) const { return stage_plugin(dir_, fixture, name); }
    fs::path broken(const std::string& name) const {
        const fs::path file = dir_ / name;
        std::ofstream(file, std::ios::binary) << "not a shared object \x7f" << std::string(4096, '\0');
        return file;
    }
    void stage_all() const {
        stage(ZUN_PAGEPAINT_PLUGIN, "pagepaint.so");
        stage(ZUN_DIAGRAM_PREVIEW_PLUGIN, "diagram_preview.so");
        stage(ZUN_HTML_VIEWER_PLUGIN, "html_viewer.so");
    }

    // Runs load and returns what it wrote to standard error.
    std::string load(WebPreviewHost& host, bool expected) const {
        CaptureStderr();
        const bool bound = host.load(QString::fromStdString(dir_.string()));
        const std::string written = host_lines(GetCapturedStderr());
        EXPECT_EQ(bound, expected);
        return written;
    }

    ScratchDir scratch_;
    fs::path dir_;
};

TEST_F(WebPreviewHostTest, BindsAllThreeHandsTheRendererOnAndASecondLoadChangesNothing) {
    stage_all();
    WebPreviewHost host;
    EXPECT_EQ(load(host, true), "");
    EXPECT_EQ(host.metadata, (QList<QJsonObject>{kRendererMeta, kMarkdownMeta, kHtmlMeta}));
    ASSERT_NE(host.markdown_provider, nullptr);
    ASSERT_NE(host.html_provider, nullptr);
    // Each provider holds the renderer: its views come from it.
    QWidget parent;
    EXPECT_NE(host.markdown_provider->create_preview(&parent), nullptr);
    EXPECT_NE(host.html_provider->create_preview(&parent), nullptr);

    IMarkdownPreviewProvider* markdown = host.markdown_provider;
    IHtmlViewerProvider* html = host.html_provider;
    fs::remove_all(dir_);  // not even looked at again
    EXPECT_EQ(load(host, true), "");
    EXPECT_EQ(host.metadata.size(), 3);
    EXPECT_EQ(host.markdown_provider, markdown);
    EXPECT_EQ(host.html_provider, html);
}

TEST_F(WebPreviewHostTest, TheFirstSuffixThatExistsDecidesDllThenDylibThenSo) {
    struct Case {
        const char* what;
        const char* dll;    // "good", "broken" or null: the renderer file with that suffix
        const char* dylib;
        const char* so;
        const char* bound;  // the suffix bound, or null: the renderer is missing
    };
    const Case cases[] = {
        {"dylib before so", nullptr, "good", "broken", ".dylib"},
        {"dll before dylib", "good", "broken", "broken", ".dll"},
        {"a broken dll masks a good so", "broken", nullptr, "good", nullptr},
        {"a broken dll masks a good dylib", "broken", "good", "good", nullptr},
        {"so alone", nullptr, nullptr, "good", ".so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_folder(c.what);
        for (const auto& [state, suffix] : {std::pair{c.dll, ".dll"}, {c.dylib, ".dylib"}, {c.so, ".so"}}) {
            if (state == nullptr) continue;
            const std::string name = std::string("pagepaint") + suffix;
            if (std::string(state) == "good") stage(ZUN_PAGEPAINT_PLUGIN, name);
            else broken(name);
        }
        stage(ZUN_HTML_VIEWER_PLUGIN, "html_viewer.so");
        WebPreviewHost host;
        const std::string written = load(host, c.bound != nullptr);
        if (c.bound == nullptr) {
            EXPECT_EQ(written, warning("pagepaint", dir_, kNoRenderer));
            EXPECT_TRUE(host.metadata.isEmpty());
            EXPECT_EQ(host.html_provider, nullptr);
            EXPECT_FALSE(plugin_file_loaded(dir_ / "html_viewer.so"));  // providers are not looked for
        } else {
            EXPECT_EQ(written, warning("diagram_preview", dir_, kNoMarkdown));
            EXPECT_EQ(host.metadata, (QList<QJsonObject>{kRendererMeta, kHtmlMeta}));
            EXPECT_TRUE(qt_holds(dir_ / (std::string("pagepaint") + c.bound)));
        }
        for (const char* suffix : {".dll", ".dylib", ".so"}) {
            if (c.bound != nullptr && std::string(suffix) == c.bound) continue;
            EXPECT_FALSE(qt_holds(dir_ / (std::string("pagepaint") + suffix))) << suffix;
        }
    }
}

TEST_F(WebPreviewHostTest, APluginOfAnotherInterfaceCountsAsMissingAndIsUnloaded) {
    // The HTML provider under the renderer's name: no renderer at all.
    stage(ZUN_HTML_VIEWER_PLUGIN, "pagepaint.so");
    stage(ZUN_DIAGRAM_PREVIEW_PLUGIN, "diagram_preview.so");
    {
        WebPreviewHost host;
        EXPECT_EQ(load(host, false), warning("pagepaint", dir_, kNoRenderer));
        EXPECT_TRUE(host.metadata.isEmpty());
        EXPECT_FALSE(qt_holds(dir_ / "pagepaint.so"));
    }
    // The renderer under the Markdown provider's name: that provider is
    // missing, the HTML provider is bound.
    use_folder("renderer as Markdown provider");
    stage(ZUN_PAGEPAINT_PLUGIN, "pagepaint.so");
    stage(ZUN_PAGEPAINT_PLUGIN, "diagram_preview.so");
    stage(ZUN_HTML_VIEWER_PLUGIN, "html_viewer.so");
    WebPreviewHost host;
    EXPECT_EQ(load(host, true), warning("diagram_preview", dir_, kNoMarkdown));
    EXPECT_EQ(host.markdown_provider, nullptr);
    EXPECT_NE(host.html_provider, nullptr);
    EXPECT_EQ(host.metadata, (QList<QJsonObject>{kRendererMeta, kHtmlMeta}));
    EXPECT_FALSE(qt_holds(dir_ / "diagram_preview.so"));
    EXPECT_TRUE(qt_holds(dir_ / "pagepaint.so"));
}

TEST_F(WebPreviewHostTest, TheRendererAloneBindsNothingButKeepsItsMetadata) {
    stage(ZUN_PAGEPAINT_PLUGIN, "pagepaint.so");
    WebPreviewHost host;
    EXPECT_EQ(load(host, false),
              warning("diagram_preview", dir_, kNoMarkdown) + warning("html_viewer", dir_, kNoHtml));
    EXPECT_EQ(host.metadata, (QList<QJsonObject>{kRendererMeta}));
    EXPECT_EQ(host.markdown_provider, nullptr);
    EXPECT_EQ(host.html_provider, nullptr);
    EXPECT_TRUE(qt_holds(dir_ / "pagepaint.so"));  // kept loaded for good
}

TEST_F(WebPreviewHostTest, WarningLinesNameTheFolderAsPlainText) {
    WebPreviewHost host;
    EXPECT_EQ(load(host, false), warning("pagepaint", dir_, kNoRenderer));

    // A folder name that would forge a second log line and colour the terminal.
    const fs::path odd = scratch_.path() / "a\n[ERROR] forged\x1b[31m";
    fs::create_directory(odd);
    CaptureStderr();
    EXPECT_FALSE(host.load(QString::fromStdString(odd.string())));
    EXPECT_EQ(host_lines(GetCapturedStderr()), "[WARN][WebPreviewHost] Missing pagepaint in " + scratch_.path().string() +
                                       "/a\\x0A[ERROR] forged\\x1B[31m — " + kNoRenderer + "\n");

    CaptureStderr();
    EXPECT_FALSE(host.load(QString::fromStdString((scratch_.path() / "no such folder").string())));
    EXPECT_EQ(host_lines(GetCapturedStderr()), warning("pagepaint", scratch_.path() / "no such folder", kNoRenderer));
}

}  // namespace
}  // namespace zun_app
