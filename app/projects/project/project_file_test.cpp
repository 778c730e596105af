#include "app/projects/project/project_file.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectFile, IsNamedByItsTwoLastNamesOnly) {
    struct Case {
        const char* path;
        bool project;
    };
    const Case cases[] = {
        {"/home/ana/game/.zun/.zunproject", true},
        {".zun/.zunproject", true},
        {"/проекты/книга/.zun/.zunproject", true},
        {"/home/ana/.zun/.zun/.zunproject", false},  // the folder's parent is ".zun" itself
        {"/home/ana/game/.zunproject", false},
        {"/home/ana/game/zun/.zunproject", false},
        {"/home/ana/game/.zun/.zunproject/", false},
        {"/home/ana/game/.ZUN/.zunproject", false},  // names compare exactly
        {"/home/ana/game/.zun/.zunproject.bak", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zun_app::project::is_project_file(QString::fromUtf8(c.path)), c.project) << c.path;
    }
}

}  // namespace
