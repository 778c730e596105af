#include "app/editor_tab/helpers/apply_case_pattern.h"

#include <gtest/gtest.h>

namespace zun_app {
namespace {

struct CaseRow {
    const char* matched;
    const char* replacement;
    const char* expected;
};

TEST(ApplyCasePatternTest, TheReplacementTakesTheCaseOfTheMatch) {
    const CaseRow rows[] = {
        {"Cat", "dog", "Dog"},
        {"CAT", "dog", "DOG"},
        {"cat", "DOG", "dog"},
        {"cAt", "dOg", "dOg"},        // a mix of its own: as typed
        {"CaT", "dog", "dog"},        // an upper letter after the first: as typed
        {"A", "dog", "DOG"},          // one upper letter counts as all upper
        {"a", "DoG", "dog"},
        {"123", "DoG", "DoG"},        // no letters: as typed
        {"", "DoG", "DoG"},
        {"__Cat", "dog", "Dog"},      // bytes before the first letter do not count
        {"Cat", "9 lives", "9 Lives"},  // nor in the replacement: they stay
        {"Cat", "new york", "New york"},
        {"ÉCOLE", "école", "éCOLE"},  // only ASCII letters of the match count, only ASCII ones change
        {"Привет", "Мир", "Мир"},      // a match without ASCII letters
        {"Straße", "road", "Road"},
        {"WORD", "слово-x", "слово-X"},
        {"Word", "🙂face", "🙂Face"},
        {"word", "", ""},
    };
    for (const CaseRow& row : rows) {
        EXPECT_EQ(apply_case_pattern(row.matched, row.replacement), row.expected)
            << row.matched << " / " << row.replacement;
    }
}

}  // namespace
}  // namespace zun_app
