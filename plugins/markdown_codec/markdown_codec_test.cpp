// Markdown is passed through: both entries give back exactly the bytes they
// were handed, whatever they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown_codec.h"

namespace {

TEST(MarkdownCodecTest, BothEntriesGiveBackTheSameBytes) {
    std::string long_line(150'000, '*');
    long_line[70'000] = '\r';
    const std::vector<std::string> texts = {
        "\xEF\xBB\xBF# Заголовок\r\n\r\nТекст — 東京 😀 👩‍💻\r\n",
        "> שלום עולם\n> مرحبا بالعالم\n\n1. один\n2. 二\n",
        std::string("nul\0byte\0", 9),
        "\xFF\xFE not UTF-8 \xC3\x28 \xED\xA0\x80\n",
        "lone\rcarriage\rreturns\r",
        "# " + long_line + "\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EditorBuffer read{};
        ASSERT_EQ(markdown_codec::read_md(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &read),
                  EDITOR_OK);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.data), read.size), text);
        EditorBuffer written{};
        ASSERT_EQ(markdown_codec::write_md(reinterpret_cast<const char*>(read.data), read.size, &written), EDITOR_OK);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data), written.size), text);
        EXPECT_EQ(written.capacity, text.size());
        read.free(&read);
        written.free(&written);
    }
}

}  // namespace
