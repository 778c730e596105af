#include "app/text_view/syntax/syntax_highlighter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "syntax_fixture_plugin.h"

namespace zun_app {
namespace {

using zun_test::SyntaxCounter;
using zun_test::SyntaxFixturePlugin;

std::function<bool()> never() {
    return [] { return false; };
}

TEST(SyntaxHighlighterCreate, NeedsTheSyntaxCapabilityAndATokenizer) {
    struct Case {
        const char* fixture;
        bool created;
    };
    const Case cases[] = {
        {ZUN_FIXTURE_SYNTAX_PLUGIN, true},
        {ZUN_FIXTURE_SYNTAX_FLAT_PLUGIN, true},
        {ZUN_FIXTURE_SYNTAX_NO_TOKENIZE_PLUGIN, false},
        {ZUN_FIXTURE_SYNTAX_NO_CAP_PLUGIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        SyntaxFixturePlugin fixture(c.fixture);
        std::unique_ptr<SyntaxHighlighter> h = SyntaxHighlighter::create(fixture.plugin(), "words");
        EXPECT_EQ(h != nullptr, c.created);
        // Refused plug-ins are not asked for a state.
        EXPECT_EQ(fixture.count(SyntaxCounter::Create), c.created ? 1 : 0);
    }

    editor::LoadedPlugin no_descriptor;
    EXPECT_EQ(SyntaxHighlighter::create(no_descriptor, "words"), nullptr);
}

TEST(SyntaxHighlighterLifetime, StateIsCreatedOnceAndReleasedOnceAcrossMoves) {
    SyntaxFixturePlugin fixture(ZUN_FIXTURE_SYNTAX_PLUGIN);
    {
        SyntaxHighlighter a(fixture.plugin(), "words");
        SyntaxHighlighter b(std::move(a));
        EXPECT_EQ(a.plugin(), nullptr);
        EXPECT_EQ(b.language(), "words");
        // The moved-from highlighter calls nothing.
        EXPECT_TRUE(a.tokenize("abc", 0, {}).empty());
        EXPECT_FALSE(a.has_structure());

        SyntaxHighlighter c(fixture.plugin(), "words");
        c = std::move(b);  // releases c's own state first
        EXPECT_EQ(fixture.count(SyntaxCounter::Destroy), 1);
        EXPECT_EQ(c.tokenize("ab cde", 0, {}).size(), 2u);
    }
    EXPECT_EQ(fixture.count(SyntaxCounter::Create), 2);
    EXPECT_EQ(fixture.count(SyntaxCounter::Destroy), 2);
    EXPECT_EQ(fixture.count(SyntaxCounter::DestroyNull), 0);

    // A plug-in that gives no state still gets its null state back, once.
    { SyntaxHighlighter none(fixture.plugin(), "no-state"); }
    EXPECT_EQ(fixture.count(SyntaxCounter::DestroyNull), 1);
}

TEST(SyntaxHighlighterTokenize, CopiesSpansAndFreesEachArrayExactlyOnce) {
    SyntaxFixturePlugin fixture(ZUN_FIXTURE_SYNTAX_PLUGIN);
    SyntaxHighlighter words(fixture.plugin(), "words");

    // An empty text is not sent.
    EXPECT_TRUE(words.tokenize("", 10, never()).empty());
    EXPECT_EQ(fixture.count(SyntaxCounter::Tokenize), 0);

    const std::vector<EditorTokenSpan> spans = words.tokenize("ab  cde\nf", 1000, never());
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].start, 0u);
    EXPECT_EQ(spans[0].length, 2u);
    EXPECT_EQ(spans[0].syntax_class, 2u);
    EXPECT_EQ(spans[1].start, 4u);  // relative to the text, not the base
    EXPECT_EQ(spans[2].start, 8u);
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeSpans), 1);

    // An error with an array: nothing copied, the array freed once.
    SyntaxHighlighter fail(fixture.plugin(), "fail");
    EXPECT_TRUE(fail.tokenize("ab cd", 0, never()).empty());
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeSpans), 2);
    // An error without an array frees nothing.
    SyntaxHighlighter fail_null(fixture.plugin(), "fail-null");
    EXPECT_TRUE(fail_null.tokenize("ab cd", 0, never()).empty());
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeSpans), 2);
    // Success with no spans still frees what the plug-in allocated.
    EXPECT_TRUE(words.tokenize("   ", 0, never()).empty());
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeSpans), 3);
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeForeign), 0);
}

TEST(SyntaxHighlighterTokenize, BridgesTheCancelPredicate) {
    SyntaxFixturePlugin fixture(ZUN_FIXTURE_SYNTAX_PLUGIN);
    SyntaxHighlighter words(fixture.plugin(), "words");

    // No predicate: the plug-in gets no callback (recorded as 0).
    words.tokenize("a", 0, {});
    EXPECT_EQ(fixture.count(SyntaxCounter::FirstCancel), 0);

    // A predicate that is already true answers 1 (recorded as 2), and what
    // the plug-in still returns with code 0 is kept.
    int asked = 0;
    const std::vector<EditorTokenSpan> spans = words.tokenize("a bb", 0, [&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(fixture.count(SyntaxCounter::FirstCancel), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(spans.size(), 2u);

    words.tokenize("a", 0, never());
    EXPECT_EQ(fixture.count(SyntaxCounter::FirstCancel), 1);

    // A plug-in that stops only when told to returns once the predicate says so.
    SyntaxHighlighter slow(fixture.plugin(), "slow");
    int polls = 0;
    EXPECT_EQ(slow.tokenize("xyz", 0, [&] { return ++polls >= 3; }).size(), 1u);
    EXPECT_EQ(polls, 3);
}

TEST(SyntaxHighlighterStructure, ParentsPointOnlyToEarlierNodes) {
    SyntaxFixturePlugin fixture(ZUN_FIXTURE_SYNTAX_PLUGIN);
    SyntaxHighlighter tree(fixture.plugin(), "words");
    ASSERT_TRUE(tree.has_structure());
    ASSERT_TRUE(tree.has_structure_chains());

    const auto nodes = tree.structure_nodes();
    ASSERT_TRUE(nodes.has_value());
    ASSERT_EQ(nodes->size(), 3u);
    // Parents -1, 0 and 5 at indexes 0, 1, 2.
    EXPECT_EQ((*nodes)[0].parent, StructureNode::kNoParent);
    EXPECT_EQ((*nodes)[1].parent, 0u);
    EXPECT_EQ((*nodes)[2].parent, StructureNode::kNoParent);
    EXPECT_EQ((*nodes)[0].label, "root");
    EXPECT_EQ((*nodes)[1].label, "");
    EXPECT_EQ((*nodes)[2].extent, (std::array<uint64_t, 2>{102, 202}));
    EXPECT_EQ((*nodes)[2].start_line, 2u);
    EXPECT_EQ((*nodes)[2].end_line, 2u);
    EXPECT_EQ((*nodes)[2].kind, 9u);
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeStructure), 1);
    EXPECT_EQ(fixture.last_free_structure_count(), 3u);
}

TEST(SyntaxHighlighterStructure, FailuresAndEmptyResults) {
    SyntaxFixturePlugin fixture(ZUN_FIXTURE_SYNTAX_PLUGIN);

    EXPECT_FALSE(SyntaxHighlighter(fixture.plugin(), "nodes-fail").structure_nodes().has_value());
    // A count without an array: none, and nothing to free.
    EXPECT_FALSE(SyntaxHighlighter(fixture.plugin(), "nodes-null").structure_nodes().has_value());
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeStructure), 0);
    // No nodes: an empty vector, the array freed with count 0.
    const auto empty = SyntaxHighlighter(fixture.plugin(), "nodes-empty").structure_nodes();
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(fixture.count(SyntaxCounter::FreeStructure), 1);
    EXPECT_EQ(fixture.last_free_structure_count(), 0u);

    // A plug-in without the structure capability is never asked.
    SyntaxFixturePlugin flat(ZUN_FIXTURE_SYNTAX_FLAT_PLUGIN);
    SyntaxHighlighter plain(flat.plugin(), "words");
    EXPECT_FALSE(plain.has_structure());
    EXPECT_FALSE(plain.has_structure_chains());
    EXPECT_FALSE(plain.structure_nodes().has_value());
    EXPECT_TRUE(plain.structure_chains({1, 2}, 3).empty());
    EXPECT_EQ(flat.count(SyntaxCounter::Nodes), 0);
    EXPECT_EQ(flat.count(SyntaxCounter::Chains), 0);
}

TEST(SyntaxHighlighterChains, KeepOnlyTheWrittenRangesPerPoint) {
    SyntaxFixturePlugin fixture(ZUN_FIXTURE_SYNTAX_PLUGIN);
    SyntaxHighlighter h(fixture.plugin(), "words");

    // The plug-in reports 5 ranges per point but may write only 3.
    const auto chains = h.structure_chains({10, 20}, 3);
    ASSERT_EQ(chains.size(), 2u);
    ASSERT_EQ(chains[0].size(), 3u);
    ASSERT_EQ(chains[1].size(), 3u);
    EXPECT_EQ(chains[0][0].start, 9u);
    EXPECT_EQ(chains[0][0].end, 11u);
    EXPECT_EQ(chains[0][2].start, 7u);
    EXPECT_EQ(chains[1][0].start, 19u);  // the second block of three
    EXPECT_EQ(chains[1][2].end, 23u);

    // Nothing to ask, or a failure: empty.
    EXPECT_TRUE(h.structure_chains({}, 3).empty());
    EXPECT_TRUE(h.structure_chains({1}, 0).empty());
    EXPECT_EQ(fixture.count(SyntaxCounter::Chains), 1);
    EXPECT_TRUE(SyntaxHighlighter(fixture.plugin(), "chains-fail").structure_chains({1}, 2).empty());
}

TEST(SyntaxHighlighterChains, DepthIsBoundedSoTheBufferCannotOverflow) {
    SyntaxFixturePlugin fixture(ZUN_FIXTURE_SYNTAX_PLUGIN);
    SyntaxHighlighter h(fixture.plugin(), "words");
    // A depth whose product with the point count wraps 64 bits still asks
    // the plug-in with a buffer that fits what it is told.
    const auto chains = h.structure_chains({5, 6, 7, 8}, ~uint64_t{0} / 2);
    ASSERT_EQ(chains.size(), 4u);
    EXPECT_EQ(chains[3].size(), 5u);
    EXPECT_EQ(chains[3][4].end, 13u);
}

}  // namespace
}  // namespace zun_app
