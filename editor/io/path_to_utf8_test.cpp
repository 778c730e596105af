#include "editor/io/path_to_utf8.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

TEST(PathToUtf8, PathKeepsItsBytes) {
    EXPECT_EQ(path_to_utf8("/tmp/\xD0\xB6.txt"), "/tmp/\xD0\xB6.txt");
    // Not UTF-8, yet kept byte for byte.
    EXPECT_EQ(path_to_utf8("/tmp/\xFF.txt"), "/tmp/\xFF.txt");
}

}  // namespace
}  // namespace editor
