// The recovery bar: the text and optional buttons of each state, and clicks
// that signal without hiding.
#include "app/settings_themes/widgets/recovery_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

class RecoveryBannerTest : public ::testing::Test {
protected:
    RecoveryBannerTest() : banner(new RecoveryBanner(&host)) {
        host.resize(900, 80);
        banner->setGeometry(0, 0, 900, 44);
        host.show();
    }

    QPushButton* button(const char* name) const { return banner->findChild<QPushButton*>(name); }
    bool shown(const char* name) const { return button(name)->isVisibleTo(banner); }

    QWidget host;
    RecoveryBanner* banner;
};

TEST_F(RecoveryBannerTest, BuildsItsRowHidden) {
    EXPECT_TRUE(banner->isHidden());
    auto* row = qobject_cast<QHBoxLayout*>(banner->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->contentsMargins(), QMargins(12, 6, 12, 6));
    EXPECT_EQ(row->spacing(), 10);
    ASSERT_EQ(row->count(), 5);
    EXPECT_EQ(row->itemAt(0)->widget(), banner->label());
    EXPECT_EQ(row->stretch(0), 1);
    const char* names[] = {"rbApply", "rbBeside", "rbDiscard", "rbHelp"};
    const char* texts[] = {"Apply", "Open beside", "Discard", "Learn more"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(row->itemAt(i + 1)->widget(), button(names[i]));
        EXPECT_EQ(button(names[i])->text(), texts[i]);
    }
    EXPECT_TRUE(banner->label()->wordWrap());
    EXPECT_EQ(banner->label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(banner->label()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_TRUE(button("rbHelp")->isFlat());
    EXPECT_EQ(button("rbHelp")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(RecoveryBannerTest, EachStateShowsItsTextAndButtons) {
    struct State {
        const char* name;
        std::function<void(RecoveryBanner*)> show;
        QString text;
        bool apply;
        bool beside;
    };
    const State states[] = {
        {"conflict, beside", [](RecoveryBanner* b) { b->show_conflict("a.md", true); },
         "a.md changed on disk since the last session. Apply its unsaved changes to the new version?", true, true},
        {"conflict", [](RecoveryBanner* b) { b->show_conflict("a.md", false); },
         "a.md changed on disk since the last session. Apply its unsaved changes to the new version?", true, false},
        {"not applicable", [](RecoveryBanner* b) { b->show_not_applicable("a.md", 2, 5); },
         "a.md changed on disk: 2 of 5 unsaved changes from the last session no longer fit it.", false, false},
        {"not fitting 0", [](RecoveryBanner* b) { b->show_not_fitting("a.md", 0); },
         "a.md changed on disk: the unsaved changes from the last session no longer fit it.", false, false},
        {"not fitting -1", [](RecoveryBanner* b) { b->show_not_fitting("a.md", -1); },
         "a.md changed on disk: the unsaved changes from the last session no longer fit it.", false, false},
        {"not fitting 3", [](RecoveryBanner* b) { b->show_not_fitting("a.md", 3); },
         "a.md changed on disk: the unsaved changes from the last session no longer fit it (not fitting: 3).", false,
         false},
        {"base missing", [](RecoveryBanner* b) { b->show_base_missing("a.md"); },
         "a.md was deleted: the unsaved changes from the last session have nothing to apply to.", false, false},
        {"file missing", [](RecoveryBanner* b) { b->show_file_missing("a.md"); },
         "a.md does not exist. Restore the unsaved text from the last session? Saving it creates the file.", true,
         true},
        {"failed", [](RecoveryBanner* b) { b->show_failed(); },
         "The unsaved changes from the last session could not be restored.", false, false},
        {"with buttons", [](RecoveryBanner* b) { b->show_with("Kept text differs.", true); }, "Kept text differs.",
         true, true},
        {"with no buttons", [](RecoveryBanner* b) { b->show_with("Kept text differs.", false); },
         "Kept text differs.", false, false},
    };
    // Each state is shown after every other, so no state leaks into the next.
    for (const State& before : states) {
        for (const State& state : states) {
            SCOPED_TRACE(std::string(before.name) + " then " + state.name);
            before.show(banner);
            state.show(banner);
            EXPECT_TRUE(banner->isVisible());
            EXPECT_EQ(banner->label()->text(), state.text);
            EXPECT_EQ(shown("rbApply"), state.apply);
            EXPECT_EQ(shown("rbBeside"), state.beside);
            EXPECT_TRUE(shown("rbDiscard"));
            EXPECT_TRUE(shown("rbHelp"));
        }
    }
    banner->hide_banner();
    EXPECT_TRUE(banner->isHidden());
}

// Names are shown as they are: no markup, and no "%" sequence is filled.
TEST_F(RecoveryBannerTest, FileNamesAreShownLiterally) {
    banner->show_not_applicable("<b>%2</b> %3.md", 1, 4);
    EXPECT_EQ(banner->label()->text(),
              "<b>%2</b> %3.md changed on disk: 1 of 4 unsaved changes from the last session no longer fit it.");
    banner->show_not_fitting("%2.md", 7);
    EXPECT_EQ(banner->label()->text(),
              "%2.md changed on disk: the unsaved changes from the last session no longer fit it (not fitting: 7).");
    banner->show_with("<i>kept</i>", false);
    EXPECT_EQ(banner->label()->text(), "<i>kept</i>");
    EXPECT_EQ(banner->label()->textFormat(), Qt::PlainText);
}

TEST_F(RecoveryBannerTest, EachButtonSignalsOnceAndTheBarStays) {
    banner->show_file_missing("a.md");
    QSignalSpy apply(banner, &RecoveryBanner::applyRequested);
    QSignalSpy beside(banner, &RecoveryBanner::besideRequested);
    QSignalSpy discard(banner, &RecoveryBanner::discardRequested);
    QSignalSpy learn(banner, &RecoveryBanner::learnMoreRequested);
    const std::pair<const char*, QSignalSpy*> clicks[] = {
        {"rbApply", &apply}, {"rbBeside", &beside}, {"rbDiscard", &discard}, {"rbHelp", &learn}};
    for (const auto& [name, spy] : clicks) {
        SCOPED_TRACE(name);
        QTest::mouseClick(button(name), Qt::LeftButton);
        EXPECT_EQ(spy->count(), 1);
        EXPECT_TRUE(banner->isVisible());
    }
    EXPECT_EQ(apply.count() + beside.count() + discard.count() + learn.count(), 4);
}

}  // namespace
}  // namespace zun_app
