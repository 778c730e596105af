// The external-change bar: texts shown as plain text, the buttons of each
// state, and signals delivered while the decision is still pending.
#include "app/settings_themes/widgets/external_change_banner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

class ExternalChangeBannerTest : public ::testing::Test {
protected:
    ExternalChangeBannerTest() : banner(new ExternalChangeBanner(&host)) {
        host.resize(640, 80);
        banner->setGeometry(0, 0, 640, 40);
        host.show();
    }

    QPushButton* button(const char* name) const { return banner->findChild<QPushButton*>(name); }
    bool shown(const char* name) const { return button(name)->isVisibleTo(banner); }

    // What a receiver of a button's signal sees of the bar.
    struct Seen {
        bool pending = false;
        bool visible = false;
        int calls = 0;
    };
    void connect_record(void (ExternalChangeBanner::*signal)(), Seen* seen) {
        QObject::connect(banner, signal, banner, [this, seen] {
            ++seen->calls;
            seen->pending = banner->change_pending();
            seen->visible = banner->isVisible();
        });
    }

    QWidget host;
    ExternalChangeBanner* banner;
};

TEST_F(ExternalChangeBannerTest, BuildsItsRowHidden) {
    EXPECT_TRUE(banner->isHidden());
    EXPECT_FALSE(banner->change_pending());
    auto* row = qobject_cast<QHBoxLayout*>(banner->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->contentsMargins(), QMargins(12, 6, 12, 6));
    EXPECT_EQ(row->spacing(), 10);
    ASSERT_EQ(row->count(), 5);
    EXPECT_EQ(row->itemAt(0)->widget(), banner->label());
    EXPECT_EQ(row->stretch(0), 1);
    EXPECT_NE(row->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(2)->widget(), button("ecbReload"));
    EXPECT_EQ(row->itemAt(3)->widget(), button("ecbKeep"));
    EXPECT_EQ(row->itemAt(4)->widget(), button("ecbHelp"));
    EXPECT_EQ(banner->label()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(banner->label()->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(button("ecbReload")->text(), "Reload");
    EXPECT_EQ(button("ecbKeep")->text(), "Keep my changes");
    EXPECT_EQ(button("ecbHelp")->text(), "Learn more");
    EXPECT_TRUE(button("ecbHelp")->isFlat());
    EXPECT_EQ(button("ecbHelp")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ExternalChangeBannerTest, EachStateShowsItsTextAndButtons) {
    banner->showDeleted("notes.txt");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->change_pending());
    EXPECT_EQ(banner->label()->text(), "notes.txt deleted on disk");
    EXPECT_FALSE(shown("ecbReload"));
    EXPECT_TRUE(shown("ecbKeep"));
    EXPECT_TRUE(shown("ecbHelp"));

    banner->showFrozen("notes.txt");
    EXPECT_EQ(banner->label()->text(), "notes.txt changed on disk and is read-only until reloaded");
    EXPECT_TRUE(banner->change_pending());
    EXPECT_TRUE(shown("ecbReload"));
    EXPECT_FALSE(shown("ecbKeep")) << "a frozen text has nothing to keep";

    banner->showChange("notes.txt");
    EXPECT_EQ(banner->label()->text(), "notes.txt changed on disk");
    EXPECT_TRUE(shown("ecbReload"));
    EXPECT_TRUE(shown("ecbKeep"));

    banner->hideBanner();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_FALSE(banner->change_pending());
}

// File names are shown as they are: markup in a name is not rendered.
TEST_F(ExternalChangeBannerTest, AFileNameWithMarkupIsShownLiterally) {
    banner->showChange("<b>x</b>.txt");
    EXPECT_EQ(banner->label()->text(), "<b>x</b>.txt changed on disk");
    EXPECT_EQ(banner->label()->textFormat(), Qt::PlainText);
    QLabel literal("<b>x</b>.txt changed on disk");
    literal.setTextFormat(Qt::PlainText);
    literal.setFont(banner->label()->font());
    EXPECT_EQ(banner->label()->sizeHint().width(), literal.sizeHint().width());

    banner->showDeleted("%1 <img src='/etc/passwd'>");
    EXPECT_EQ(banner->label()->text(), "%1 <img src='/etc/passwd'> deleted on disk");
}

TEST_F(ExternalChangeBannerTest, ButtonsSignalWhileStillPendingThenHide) {
    Seen reload;
    Seen keep;
    connect_record(&ExternalChangeBanner::reloadRequested, &reload);
    connect_record(&ExternalChangeBanner::keepRequested, &keep);

    banner->showChange("a.txt");
    QTest::mouseClick(button("ecbReload"), Qt::LeftButton);
    EXPECT_EQ(reload.calls, 1);
    EXPECT_TRUE(reload.pending);
    EXPECT_TRUE(reload.visible);
    EXPECT_FALSE(banner->change_pending());
    EXPECT_TRUE(banner->isHidden());

    banner->showDeleted("a.txt");
    QTest::mouseClick(button("ecbKeep"), Qt::LeftButton);
    EXPECT_EQ(keep.calls, 1);
    EXPECT_TRUE(keep.pending);
    EXPECT_TRUE(keep.visible);
    EXPECT_FALSE(banner->change_pending());
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(reload.calls, 1);
}

TEST_F(ExternalChangeBannerTest, LearnMoreLeavesTheDecisionPending) {
    QSignalSpy learn(banner, &ExternalChangeBanner::learnMoreRequested);
    banner->showChange("a.txt");
    QTest::mouseClick(button("ecbHelp"), Qt::LeftButton);
    EXPECT_EQ(learn.count(), 1);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->change_pending());
}

// A tab that closes itself on Reload takes the bar with it.
TEST_F(ExternalChangeBannerTest, AReceiverMayDeleteTheBar) {
    QObject::connect(banner, &ExternalChangeBanner::reloadRequested, banner, [this] { delete banner; });
    banner->showChange("a.txt");
    QPointer<QPushButton> reload = button("ecbReload");
    QTest::mouseClick(reload, Qt::LeftButton);
    EXPECT_TRUE(reload.isNull());
    EXPECT_TRUE(host.findChildren<ExternalChangeBanner*>().isEmpty());
}

}  // namespace
}  // namespace zun_app
