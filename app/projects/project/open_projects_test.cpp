#include "app/projects/project/open_projects.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenProjects, OwnerOfCanBeSetForTests) {
    zun_app::OpenProjects projects;
    EXPECT_TRUE(projects.owner_of(QStringLiteral("/home/ana/game/main.cpp")).isEmpty());
    projects.set_owner_of([](const QString& path) {
        return path.startsWith(QStringLiteral("/home/ana/game/")) ? QStringLiteral("/home/ana/game/.zun/.zunproject")
                                                                  : QString();
    });
    EXPECT_EQ(projects.owner_of(QStringLiteral("/home/ana/game/main.cpp")), QStringLiteral("/home/ana/game/.zun/.zunproject"));
    EXPECT_TRUE(projects.owner_of(QStringLiteral("/home/ana/gamer/x")).isEmpty());
    projects.set_owner_of({});
    EXPECT_TRUE(projects.owner_of(QStringLiteral("/home/ana/game/main.cpp")).isEmpty());
}

}  // namespace
