// The page schemes' path resolver over a real folder: every name it refuses
// exists there, so a refusal comes from the rule and not from a missing file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "doc_path.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::string& bytes = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class DocPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = scratch_.path();
        folder_ = root_ / "site";
        for (const char* name :
             {"page.html", "img/pic.png", "a b.txt", "console.txt", "com10", "lpt", "CON.txt", "nul", "com1.log",
              "LPT2.x", "aux .txt", "conin$.txt", "CONOUT$", "prn", "trailing.", "trailing ", "Привет мир.txt",
              "日本/画像.png", "😀.txt", "\xff.bin", "sub/deeper/x.css"}) {
            write_file(folder_ / name);
        }
        write_file(folder_ / "lpt\xC2\xB9");
        write_file(folder_ / "com\xC2\xB3.txt");
        write_file(root_ / "outside.txt");
        fs::create_symlink(root_ / "outside.txt", folder_ / "escape");
        fs::create_symlink("img/pic.png", folder_ / "inner_link");
        fs::create_directory_symlink(root_, folder_ / "up");
        ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    }

    std::optional<std::string> resolve(const std::string& request) const {
        const auto result = pagepaint::resolve_doc_path(folder_, request);
        if (!result) return std::nullopt;
        return fs::relative(*result, fs::canonical(folder_)).string();
    }

    ScratchDir scratch_;
    fs::path root_;
    fs::path folder_;
};

struct Served {
    const char* request;
    const char* file;  // relative to the folder
};

TEST_F(DocPathTest, ServesFilesInsideTheFolder) {
    const Served cases[] = {
        {"page.html", "page.html"},
        {"page.html?v=2#top", "page.html"},
        {"page.html#a?b", "page.html"},
        {"img/pic.png", "img/pic.png"},
        {"img%2Fpic.png", "img/pic.png"},  // an encoded slash separates segments too
        {"a%20b.txt", "a b.txt"},
        {"%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%20%D0%BC%D0%B8%D1%80.txt", "Привет мир.txt"},
        {"日本/画像.png", "日本/画像.png"},
        {"%F0%9F%98%80.txt", "😀.txt"},
        {"%FF.bin", "\xff.bin"},  // not UTF-8 once decoded: still a file name
        {"console.txt", "console.txt"},
        {"com10", "com10"},
        {"lpt", "lpt"},
        {"sub/deeper/x.css", "sub/deeper/x.css"},
        {"inner_link", "img/pic.png"},  // a link that stays inside
    };
    for (const Served& c : cases) {
        const auto got = resolve(c.request);
        ASSERT_TRUE(got.has_value()) << c.request;
        EXPECT_EQ(*got, c.file) << c.request;
    }
}

TEST_F(DocPathTest, RefusesPathsThatCouldLeaveTheFolderOrNameADevice) {
    const char* const refused[] = {
        "", "?page.html", "#x",
        "../outside.txt", "./page.html", "img/../page.html", "img/./pic.png", "img/%2E%2E/page.html",
        "..%2Foutside.txt", "/page.html", "%2Fpage.html", "img//pic.png", "img/", "img%5Cpic.png", "img\\pic.png",
        "c:page.html", "page.html%3A", "page.html%00", "%00", "%zz", "page%4", "page.html%", "%",
        "CON.txt", "nul", "com1.log", "LPT2.x", "aux .txt", "conin$.txt", "CONOUT$", "prn",
        "lpt%C2%B9", "com%C2%B3.txt", "trailing.", "trailing%20", "trailing ",
        "escape", "up/outside.txt", "up/site/page.html/x",
        "pipe", "img", "sub/deeper", "missing.txt",
    };
    for (const char* request : refused) EXPECT_FALSE(resolve(request).has_value()) << request;
}

TEST_F(DocPathTest, RefusesHugeAndMalformedRequestsWithoutFailing) {
    std::string deep;
    while (deep.size() < 64 * 1024) deep += "a/";
    deep += "page.html";
    EXPECT_FALSE(resolve(deep).has_value());
    EXPECT_FALSE(resolve(std::string(64 * 1024, 'n')).has_value());
    std::string encoded;
    while (encoded.size() < 64 * 1024) encoded += "%D0%96";
    EXPECT_FALSE(resolve(encoded).has_value());
}

TEST_F(DocPathTest, FolderSpellingsAndAnEmptyFolder) {
    EXPECT_TRUE(pagepaint::resolve_doc_path(folder_.string() + "/", "page.html").has_value());
    EXPECT_TRUE(pagepaint::resolve_doc_path(folder_ / "img" / "..", "page.html").has_value());
    fs::create_directory_symlink(folder_, root_ / "site_link");
    const auto via_link = pagepaint::resolve_doc_path(root_ / "site_link", "img/pic.png");
    ASSERT_TRUE(via_link.has_value());
    EXPECT_EQ(*via_link, fs::canonical(folder_ / "img/pic.png"));
    EXPECT_FALSE(pagepaint::resolve_doc_path("", "page.html").has_value());
    EXPECT_FALSE(pagepaint::resolve_doc_path(root_ / "no_such_folder", "page.html").has_value());
}

TEST(IsWithin, ComparesWholeComponents) {
    struct Case {
        const char* folder;
        const char* candidate;
        bool within;
    };
    const Case cases[] = {
        {"/srv/site", "/srv/site/page.html", true},
        {"/srv/site/", "/srv/site/img/pic.png", true},
        {"/srv/site", "/srv/site", true},
        {"/srv/site", "/srv/sitemap.xml", false},
        {"/srv/site", "/srv", false},
        {"/srv/site", "/srv/other/page.html", false},
        {"/srv/сайт", "/srv/сайт/страница.html", true},
        {"/srv/сайт", "/srv/сайт2/страница.html", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pagepaint::is_within(c.folder, c.candidate), c.within) << c.candidate;
}

}  // namespace
