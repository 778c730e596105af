#include "lsp_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds `reads` one by one and collects the bodies each read yields.
std::vector<std::vector<QByteArray>> read_all(const std::vector<QByteArray>& reads, int* warnings = nullptr) {
    lsp::FrameReader reader([warnings](const std::string&) {
        if (warnings != nullptr) ++*warnings;
    });
    std::vector<std::vector<QByteArray>> out;
    for (const QByteArray& read : reads) {
        reader.append(read);
        out.emplace_back();
        while (auto body = reader.next()) out.back().push_back(*body);
    }
    return out;
}

TEST(LspWireTest, FramesCarryTheBodysByteLength) {
    EXPECT_EQ(lsp::frame("{}"), QByteArray("Content-Length: 2\r\n\r\n{}"));
    EXPECT_EQ(lsp::frame(""), QByteArray("Content-Length: 0\r\n\r\n"));
    const QByteArray text = QStringLiteral("{\"t\":\"é😀\"}").toUtf8();
    EXPECT_EQ(lsp::frame(text), "Content-Length: " + QByteArray::number(text.size()) + "\r\n\r\n" + text);
}

TEST(LspWireTest, TheReaderCutsBodiesOutOfWhatArrives) {
    using Reads = std::vector<QByteArray>;
    using Bodies = std::vector<std::vector<QByteArray>>;
    struct Case {
        const char* what;
        Reads reads;
        Bodies bodies;
        int warnings;
    };
    const Case cases[] = {
        {"one frame", {"Content-Length: 2\r\n\r\n{}"}, {{"{}"}}, 0},
        {"two frames in one read", {"Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]"}, {{"{}", "[1]"}}, 0},
        {"a header split inside its end", {"Content-Length: 2\r\n\r", "\n{}"}, {{}, {"{}"}}, 0},
        {"a body over three reads", {"Content-Length: 6\r\n\r\nab", "cd", "ef"}, {{}, {}, {"abcdef"}}, 0},
        {"length 0", {"Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\nx"}, {{"", "x"}}, 0},
        {"a content type before the length",
         {"Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}"}, {{"{}"}}, 0},
        {"a content type after the length",
         {"Content-Length: 2\r\nContent-Type: application/vscode-jsonrpc\r\n\r\n{}"}, {{"{}"}}, 0},
        {"no digits read as 0", {"Content-Length: x\r\n\r\n"}, {{""}}, 0},
        {"a header without a length is skipped", {"X-Other: 1\r\n\r\nContent-Length: 2\r\n\r\n{}"}, {{"{}"}}, 1},
        {"bytes before a header go with it", {"noise Content-Length: 1\r\n\r\nz"}, {{"z"}}, 0},
    };
    for (const Case& c : cases) {
        int warnings = 0;
        EXPECT_EQ(read_all(c.reads, &warnings), c.bodies) << c.what;
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
}

TEST(LspWireTest, ABodyOverTheLimitIsPassedOverWithoutBeingKept) {
    int warnings = 0;
    lsp::FrameReader reader([&](const std::string&) { ++warnings; });
    const size_t huge = lsp::FrameReader::kMaxBody + 10;
    reader.append("Content-Length: " + QByteArray::number(static_cast<qulonglong>(huge)) + "\r\n\r\n");
    EXPECT_FALSE(reader.next());
    const QByteArray mebibyte(1 << 20, 'x');
    size_t sent = 0;
    while (sent + mebibyte.size() <= huge) {
        reader.append(mebibyte);
        EXPECT_FALSE(reader.next());
        EXPECT_EQ(reader.buffered(), 0u);
        sent += mebibyte.size();
    }
    reader.append(QByteArray(static_cast<qsizetype>(huge - sent), 'x') + "Content-Length: 2\r\n\r\n{}");
    const auto body = reader.next();
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "{}");
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(LspWireTest, OutputWithoutAHeadersEndIsNotKeptForever) {
    int warnings = 0;
    lsp::FrameReader reader([&](const std::string&) { ++warnings; });
    const QByteArray junk(1 << 20, 'j');
    for (size_t i = 0; i <= lsp::FrameReader::kMaxBody / junk.size(); ++i) {
        reader.append(junk);
        EXPECT_FALSE(reader.next());
        EXPECT_LE(reader.buffered(), lsp::FrameReader::kMaxBody + junk.size());
    }
    EXPECT_EQ(warnings, 1);
    reader.append("Content-Length: 2\r\n\r\n{}");
    EXPECT_EQ(reader.next().value_or(""), "{}");
}

TEST(LspWireTest, MessagesAreCompactJsonWithTheirParams) {
    EXPECT_EQ(lsp::build_initialize(1, "file:///tmp/a%20b"),
              R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"capabilities":{"textDocument":)"
              R"({"publishDiagnostics":{},"synchronization":{}}},"processId":null,"rootUri":"file:///tmp/a%20b"}})");
    EXPECT_EQ(lsp::build_initialize(1, ""),
              R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"capabilities":{"textDocument":)"
              R"({"publishDiagnostics":{},"synchronization":{}}},"processId":null,"rootUri":null}})");
    EXPECT_EQ(lsp::build_initialized(), R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
    EXPECT_EQ(lsp::build_did_open("file:///a.cpp", "cpp", 1, QStringLiteral("int é;\r\n\"q\"")),
              QStringLiteral(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                             R"({"languageId":"cpp","text":"int é;\r\n\"q\"","uri":"file:///a.cpp","version":1}}})")
                  .toUtf8());
    EXPECT_EQ(lsp::build_did_change("file:///a.cpp", 7, "x"),
              R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"contentChanges":[{"text":"x"}],)"
              R"("textDocument":{"uri":"file:///a.cpp","version":7}}})");
    EXPECT_EQ(lsp::build_did_close("file:///a.cpp"),
              R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///a.cpp"}}})");
    EXPECT_EQ(lsp::build_shutdown(4), R"({"id":4,"jsonrpc":"2.0","method":"shutdown","params":{}})");
    EXPECT_EQ(lsp::build_exit(), R"({"jsonrpc":"2.0","method":"exit","params":{}})");
}

}  // namespace
