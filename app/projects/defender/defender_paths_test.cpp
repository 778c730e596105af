#include "app/projects/defender/defender_paths.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace {

using namespace zun_app::defender;

TEST(DefenderPaths, CoverageFollowsTheScannersRules) {
    struct Case {
        const char* folder;
        QStringList exclusions;
        bool covered;
    };
    const Case cases[] = {
        {R"(c:/work/src)", {R"(C:\Work)"}, true},
        {R"(C:/Workspace)", {R"(C:\Work)"}, false},
        {R"(C:\Work)", {R"(c:/work/)"}, true},
        {"/a/b/", {"/a/b"}, true},  // a trailing separator does not matter
        {"/a/b", {"/a/b/"}, true},
        {"/a/b/../b/c", {"/a/b"}, true},
        {"/a/bc", {"/a/b"}, false},
        {"/a/b", {"/a/*"}, false},  // wildcards and variables cover nothing
        {"/a/b", {"/a/?"}, false},
        {R"(C:\Users\me)", {R"(%USERPROFILE%)"}, false},
        {"/a/b", {"", "/x", "/a"}, true},
        {"", {"/"}, false},
        {"/any", {"/"}, true},
        {"/Документы/日本語/🙂", {"/документы"}, true},  // letter case ignored beyond ASCII
        {"/Документы", {"/Докум"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_covered(QString::fromUtf8(c.folder), c.exclusions), c.covered) << c.folder;
    EXPECT_EQ(uncovered({"/a/x", "/b/y", "/a"}, {"/a"}), QStringList{"/b/y"});
}

TEST(DefenderPaths, TheHomeFolderAndItsAncestorsAreTooBroad) {
    const QString home = QStringLiteral("/home/пользователь");
    struct Case {
        const char* folder;
        bool broad;
    };
    const Case cases[] = {
        {"/home/пользователь", true}, {"/home/пользователь/", true}, {"/home", true},
        {"/", true},                   {"/home/пользователь/src", false}, {"/srv/data", false},
        {"C:", true},                  {R"(D:\)", true},                  {R"(C:\Work)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_too_broad(QString::fromUtf8(c.folder), home), c.broad) << c.folder;
    EXPECT_FALSE(is_too_broad("/home", QString())) << "without a home only drive roots are too broad";
    EXPECT_EQ(comparable(R"(C:\a\\b\.\c\)"), QStringLiteral("C:/a/b/c"));
    EXPECT_EQ(comparable("/"), QStringLiteral("/"));
}

}  // namespace
