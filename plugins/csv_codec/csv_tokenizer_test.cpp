// The CSV highlighter through its entry: which bytes become header, column
// and delimiter spans, the delimiter guess, windows after the file start,
// cancellation, and the word-at-a-time scan held against the byte-at-a-time
// reading on text that crosses every block boundary.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "csv_codec.h"
#include "csv_reference_tokenizer.h"

namespace {

using csv_codec::kDelimiterClass;
using csv_codec::kHeaderClass;
using csv_codec::kOddColumnClass;

struct Spans {
    int code = 0;
    std::vector<EditorTokenSpan> spans;
    bool null_array = false;
};

Spans run(const std::string& text, size_t base = 0, EditorCancelFn cancelled = nullptr, void* user = nullptr) {
    EditorSyntaxState* state = csv_codec::csv_syntax_create("csv");
    EditorTokenSpan* spans = reinterpret_cast<EditorTokenSpan*>(&state);  // must be overwritten
    size_t count = 12345;
    Spans result;
    result.code = csv_codec::csv_tokenize(state, text.data(), text.size(), base, cancelled, user, &spans, &count);
    result.null_array = spans == nullptr;
    if (spans) result.spans.assign(spans, spans + count);
    else EXPECT_EQ(count, 0u);
    csv_codec::csv_syntax_free_spans(spans);
    csv_codec::csv_syntax_destroy(state);
    return result;
}

// The spans as (covered text, class), the way the cases below read.
using Pieces = std::vector<std::pair<std::string, uint32_t>>;

Pieces pieces_of(const std::string& text, const std::vector<EditorTokenSpan>& spans) {
    Pieces pieces;
    for (const EditorTokenSpan& span : spans) pieces.emplace_back(text.substr(span.start, span.length), span.syntax_class);
    return pieces;
}

constexpr uint32_t H = kHeaderClass;
constexpr uint32_t S = kOddColumnClass;
constexpr uint32_t P = kDelimiterClass;

struct Case {
    const char* name;
    std::string text;
    Pieces expected;
};

TEST(CsvTokenizerTest, HighlightsHeaderOddColumnsAndDelimiters) {
    // Ten tabs in the first 4096 bytes, two hundred commas after them.
    const std::string long_tab_line = std::string(4000, 'x') + std::string(10, '\t') + std::string(86, 'y') +
                                      std::string(200, ',') + "\n1,2\t3";
    const std::vector<Case> cases = {
        {"header then a data row", "a,b\n1,2", {{"a", H}, {",", P}, {"b", H}, {",", P}, {"2", S}}},
        {"quoted comma and line feed are one field", "\"a,\nb\",c\nx,y",
         {{"\"a,\nb\"", H}, {",", P}, {"c", H}, {",", P}, {"y", S}}},
        {"more tabs than commas picks tab", "a,x\tb\tc\n1,2\t3\t4",
         {{"a,x", H}, {"\t", P}, {"b", H}, {"\t", P}, {"c", H}, {"\t", P}, {"3", S}, {"\t", P}}},
        {"tabs inside quotes are not counted", "\"\t\t\t\",b\n1,2",
         {{"\"\t\t\t\"", H}, {",", P}, {"b", H}, {",", P}, {"2", S}}},
        {"only five lines are counted", "a,b\n1,2\n3,4\n5,6\n7,8\n\t\t\t\t\t\t",
         {{"a", H}, {",", P}, {"b", H}, {",", P}, {"2", S}, {",", P}, {"4", S}, {",", P}, {"6", S}, {",", P},
          {"8", S}}},
        {"a tie keeps comma", "a\tb,c", {{"a\tb", H}, {",", P}, {"c", H}}},
        {"empty fields get no span", "a,,b\n,,x,", {{"a", H}, {",", P}, {",", P}, {"b", H}, {",", P}, {",", P}, {",", P}}},
        {"the first 4096 bytes of a long line decide", long_tab_line,
         {{std::string(4000, 'x'), H}, {"\t", P}, {"\t", P}, {"\t", P}, {"\t", P}, {"\t", P}, {"\t", P}, {"\t", P},
          {"\t", P}, {"\t", P}, {"\t", P}, {std::string(86, 'y') + std::string(200, ','), H}, {"\t", P}, {"3", S}}},
        {"CR before LF stays in the last field", "a,b\r\n1,2\r\n",
         {{"a", H}, {",", P}, {"b\r", H}, {",", P}, {"2\r", S}}},
        {"a lone CR ends no row", "a\rb,c\rd\n1,2", {{"a\rb", H}, {",", P}, {"c\rd", H}, {",", P}, {"2", S}}},
        {"a quote inside an unquoted field opens quotes", "ab\"c,d\"e,f\n1,2",
         {{"ab\"c,d\"e", H}, {",", P}, {"f", H}, {",", P}, {"2", S}}},
        {"doubled quotes stay in the field", "\"say \"\"hi\"\"\",x\n1,\"a\"\"b\"",
         {{"\"say \"\"hi\"\"\"", H}, {",", P}, {"x", H}, {",", P}, {"\"a\"\"b\"", S}}},
        {"quotes across lines keep the row", "h1,h2\n1,\"line one\nline two\nline three\",3\n4,5",
         {{"h1", H}, {",", P}, {"h2", H}, {",", P}, {"\"line one\nline two\nline three\"", S}, {",", P}, {",", P},
          {"5", S}}},
        {"an unterminated quote leaves the last field without a span", "a,b\n1,\"open,\n2", {{"a", H}, {",", P}, {"b", H}, {",", P}}},
        {"a byte-order mark belongs to the first field", "\xEF\xBB\xBFid,name\n1,x",
         {{"\xEF\xBB\xBFid", H}, {",", P}, {"name", H}, {",", P}, {"x", S}}},
        {"Cyrillic, CJK, emoji and Hebrew", "имя,город,שם\nАнна,東京 😀,עברית\n\"Ж, ж\",北京,👩‍💻",
         {{"имя", H}, {",", P}, {"город", H}, {",", P}, {"שם", H}, {",", P}, {"東京 😀", S}, {",", P},
          {",", P}, {"北京", S}, {",", P}}},
        {"tab-separated with CR LF", "ä\tö\r\n1\t2\r\n",
         {{"ä", H}, {"\t", P}, {"ö\r", H}, {"\t", P}, {"2\r", S}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pieces& expected = c.expected;
        const Spans result = run(c.text);
        ASSERT_EQ(result.code, EDITOR_OK);
        EXPECT_EQ(pieces_of(c.text, result.spans), expected);
        EXPECT_EQ(pieces_of(c.text, csv_codec::reference::tokenize(c.text)), expected);
    }
}

TEST(CsvTokenizerTest, NothingToHighlightGivesANullArrayAndSuccess) {
    for (const std::string& text : {std::string(), std::string("\n"), std::string("\n\n\r\n"), std::string("x\n1")}) {
        SCOPED_TRACE(text);
        const Spans result = run(text);
        EXPECT_EQ(result.code, EDITOR_OK);
        if (text == "x\n1") {
            EXPECT_EQ(result.spans.size(), 1u);  // only the header field
        } else {
            EXPECT_TRUE(result.null_array);
        }
    }
}

TEST(CsvTokenizerTest, NullTextOrOutputsAreRefusedWithoutWriting) {
    EditorTokenSpan* spans = nullptr;
    size_t count = 7;
    EXPECT_EQ(csv_codec::csv_tokenize(nullptr, nullptr, 3, 0, nullptr, nullptr, &spans, &count), EDITOR_ERR_INVALID);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(csv_codec::csv_tokenize(nullptr, "a,b", 3, 0, nullptr, nullptr, nullptr, &count), EDITOR_ERR_INVALID);
    EXPECT_EQ(csv_codec::csv_tokenize(nullptr, "a,b", 3, 0, nullptr, nullptr, &spans, nullptr), EDITOR_ERR_INVALID);
    EXPECT_EQ(count, 7u);
}

TEST(CsvTokenizerTest, AWindowAfterTheFileStartHasNoHeaderRow) {
    const std::string text = "1,2,3,4\n5,6";
    EXPECT_EQ(pieces_of(text, run(text, 4096).spans),
              (Pieces{{",", P}, {"2", S}, {",", P}, {",", P}, {"4", S}, {",", P}, {"6", S}}));
    EXPECT_EQ(pieces_of(text, run(text, 0).spans).front(), (std::pair<std::string, uint32_t>{"1", H}));
}

TEST(CsvTokenizerTest, AFieldOfAHundredThousandBytesIsOneSpan) {
    std::string field = "\"";
    while (field.size() < 100'000) field += "Привет, мир \"\" 世界\n😀\t";
    field += "\"";
    const std::string text = "a,b\nx," + field + ",y\n";
    const Spans result = run(text);
    ASSERT_EQ(result.code, EDITOR_OK);
    EXPECT_EQ(pieces_of(text, result.spans),
              (Pieces{{"a", H}, {",", P}, {"b", H}, {",", P}, {field, S}, {",", P}}));
}

int stop_at_once(void* calls) {
    ++*static_cast<int*>(calls);
    return 1;
}

TEST(CsvTokenizerTest, CancellingEndsWithAFailureAndNoSpans) {
    std::string text;
    while (text.size() < 3 * csv_codec::kCancelPollBytes) text += "alpha,beta,\"gamma\"\r\n";
    int calls = 0;
    const Spans cancelled = run(text, 0, stop_at_once, &calls);
    EXPECT_EQ(cancelled.code, EDITOR_ERR_FAILED);
    EXPECT_TRUE(cancelled.null_array);
    EXPECT_EQ(calls, 1);

    // Below the polling distance nobody is asked.
    calls = 0;
    const Spans small = run(text.substr(0, csv_codec::kCancelPollBytes / 2), 0, stop_at_once, &calls);
    EXPECT_EQ(small.code, EDITOR_OK);
    EXPECT_EQ(calls, 0);
}

// Text built from pieces that put quotes, delimiters, CR and LF at every
// offset of a 64-byte block, checked against the byte-at-a-time reading.
std::string random_csv(std::mt19937& random, size_t size) {
    static const std::vector<std::string> pieces = {"\"", ",", "\t", "\n", "\r\n", "\r", "x", "42", "Ж", "東",
                                                    "😀", "\"\"", "  ", "abcdefghijklmnopq", "\xEF\xBB\xBF"};
    std::string text;
    while (text.size() < size) text += pieces[random() % pieces.size()];
    text.resize(size);
    return text;
}

TEST(CsvTokenizerTest, TheBlockScanEqualsTheByteAtATimeReading) {
    std::mt19937 random(79);
    for (size_t size = 0; size < 300; ++size) {
        for (int round = 0; round < 4; ++round) {
            const std::string text = random_csv(random, size);
            for (const size_t base : {size_t{0}, size_t{17}}) {
                const Spans result = run(text, base);
                ASSERT_EQ(result.code, EDITOR_OK);
                ASSERT_EQ(pieces_of(text, result.spans), pieces_of(text, csv_codec::reference::tokenize(text, base)))
                    << "size " << size << " base " << base;
            }
        }
    }
    const std::string big = random_csv(random, 1 << 20);
    EXPECT_EQ(pieces_of(big, run(big).spans), pieces_of(big, csv_codec::reference::tokenize(big)));
}

TEST(CsvTokenizerTest, EightThreadsAtOnceGiveTheSameSpans) {
    std::mt19937 random(8);
    const std::string text = random_csv(random, 2 << 20);
    const std::vector<EditorTokenSpan> expected = run(text).spans;
    ASSERT_FALSE(expected.empty());
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                const Spans result = run(text);
                if (result.code != EDITOR_OK || pieces_of(text, result.spans) != pieces_of(text, expected)) ++differing;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differing.load(), 0);
}

}  // namespace
