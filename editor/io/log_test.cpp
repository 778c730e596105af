#include "editor/io/log.h"

#include <gtest/gtest.h>

TEST(LogLine, WritesOneBracketedLine) {
    testing::internal::CaptureStderr();
    editor::log_line(editor::LogLevel::Warn, "plugins", "skipped x.so");
    editor::log_line(editor::LogLevel::Error, "io", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WARN][plugins] skipped x.so\n[ERROR][io] \n");
}
