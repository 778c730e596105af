// The diff peek card: the rows it paints for a hunk and its size hint, the
// buttons' places, looks and presses for every offer, the pinned frame, and
// its dismissal: by its close button, by Escape (consumed, even with the
// focus elsewhere) and, only while pinned, by a press outside it that still
// reaches its target.
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/format_views/peek/diff_peek_popover.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"

namespace {

using zun_app::DiffPeekPopover;
using zun_app::PeekModel;
using zun_app::PeekRow;
using Kind = PeekRow::Kind;

QStringList numbered(const QString& stem, int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << stem.arg(i);
    return lines;
}

PeekModel hunk(int kind, int removed, int added) {
    PeekModel model;
    model.title = QStringLiteral("main");
    model.kind = kind;
    model.removed = numbered(QStringLiteral("старая строка %1 — שלום"), removed);
    model.added = numbered(QStringLiteral("新しい行 %1 🙂"), added);
    return model;
}

const zun_app::ThemeTokens& tokens() { return zun_app::ThemeManager::instance().tokens(); }

TEST(DiffPeekRows, AtMostTwelveLinesThenTheRestCountedAndAFooterForOneSidedHunks) {
    const struct {
        const char* name;
        PeekModel model;
        int removed_rows;
        int added_rows;
        QString overflow;
        QString footer;
    } cases[] = {
        {"5 removed, 10 added", hunk(1, 5, 10), 5, 7, QStringLiteral("+3 more lines"), QString()},
        {"12 lines fit", hunk(1, 6, 6), 6, 6, QString(), QString()},
        {"13 removed", hunk(1, 13, 0), 12, 0, QStringLiteral("+1 more lines"), QString()},
        {"only added", hunk(0, 0, 3), 0, 3, QString(), QStringLiteral("added 3 lines · Revert removes them")},
        {"only removed", hunk(2, 4, 0), 4, 0, QString(), QStringLiteral("removed 4 lines · Revert restores them")},
        {"any other kind removes", hunk(-7, 20, 0), 12, 0, QStringLiteral("+8 more lines"),
         QStringLiteral("removed 20 lines · Revert restores them")},
        {"empty", hunk(1, 0, 0), 0, 0, QString(), QString()},
    };
    for (const auto& c : cases) {
        const QList<PeekRow> rows = DiffPeekPopover::rows_for(c.model);
        int removed = 0;
        int added = 0;
        QString overflow;
        QString footer;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const PeekRow& row = rows[i];
            if (row.kind == Kind::Removed) {
                EXPECT_EQ(row.text, c.model.removed[removed]) << c.name;
                EXPECT_EQ(added, 0) << c.name << ": removed lines come first";
                ++removed;
            } else if (row.kind == Kind::Added) {
                EXPECT_EQ(row.text, c.model.added[added]) << c.name;
                ++added;
            } else if (row.kind == Kind::Overflow) {
                overflow = row.text;
            } else {
                footer = row.text;
                EXPECT_EQ(i, rows.size() - 1) << c.name << ": the footer is last";
            }
        }
        EXPECT_EQ(removed, c.removed_rows) << c.name;
        EXPECT_EQ(added, c.added_rows) << c.name;
        EXPECT_EQ(overflow, c.overflow) << c.name;
        EXPECT_EQ(footer, c.footer) << c.name;

        DiffPeekPopover card;
        EXPECT_EQ(card.header_height(), 30);
        EXPECT_EQ(card.row_height(), 18);
        card.set_model(c.model);
        const int font_height = QFontMetrics(card.font()).height();
        ASSERT_EQ(card.header_height(), font_height + 12);
        ASSERT_EQ(card.row_height(), font_height + 4);
        EXPECT_EQ(card.sizeHint(), QSize(414, int(rows.size()) * card.row_height() + card.header_height() + 16))
            << c.name;
    }
    DiffPeekPopover card;
    card.set_model(hunk(1, 5, 10));
    EXPECT_EQ(card.sizeHint().height(), 13 * card.row_height() + card.header_height() + 16);
}

class DiffPeekCard : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(host.get());
        other = new QPushButton(QStringLiteral("Другая кнопка"));
        layout->addWidget(other);
        escape_action = new QAction(host.get());
        escape_action->setShortcut(Qt::Key_Escape);
        host->addAction(escape_action);
        host->resize(300, 80);
        host->move(600, 100);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        card = new DiffPeekPopover(host.get());
    }
    void show(const PeekModel& model) {
        card->set_model(model);
        card->resize(card->sizeHint());
        card->move(100, 100);
        card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
        card->apply_active_mode();
    }
    QImage shot() { return zun_test::grab_image(*card); }
    // The colour painted at `point` when `color` is drawn over the card.
    static QColor over_card(const QColor& color) { return zun_test::blend(color, tokens().overlay); }

    std::unique_ptr<QWidget> host;
    QPushButton* other = nullptr;
    QAction* escape_action = nullptr;
    DiffPeekPopover* card = nullptr;
};

TEST_F(DiffPeekCard, RowsArePaintedInTheirTints) {
    show(hunk(1, 5, 10));
    const QImage image = shot();
    const QColor removed = over_card(tokens().delBg);
    const QColor added = over_card(tokens().addBg);
    std::vector<char> tints;
    for (int row = 0; row < 13; ++row) {
        const QColor at = image.pixelColor(6, card->header_height() + 4 + row * card->row_height() + 1);
        tints.push_back(zun_test::near_color(at, removed) ? '-' : zun_test::near_color(at, added) ? '+' : ' ');
    }
    EXPECT_EQ(std::string(tints.begin(), tints.end()), "-----+++++++ ") << "the overflow row has no tint";
}

TEST_F(DiffPeekCard, TheButtonsFollowTheOffersAndThePin) {
    const struct {
        const char* name;
        bool can_stage;
        bool can_revert;
        bool pinned;
    } cases[] = {
        {"stage and revert", true, true, false},
        {"revert only", false, true, false},
        {"stage only", true, false, false},
        {"nothing", false, false, false},
        {"pinned, everything", true, true, true},
        {"pinned, revert only", false, true, true},
    };
    for (const auto& c : cases) {
        PeekModel model = hunk(1, 2, 2);
        model.can_stage = c.can_stage;
        model.can_revert = c.can_revert;
        model.pinned = c.pinned;
        show(model);
        const int w = card->width();
        const int r = (w - 1) - (c.pinned ? 22 : 0);
        const int by = (card->header_height() - 20) / 2;
        EXPECT_EQ(card->stage_rect(), QRect(r - 157, by, 64, 20)) << c.name;
        EXPECT_EQ(card->revert_rect(), QRect(r - 87, by, 78, 20)) << c.name;
        EXPECT_EQ(card->close_rect(), c.pinned ? QRect((w - 1) - 31, by, 22, 20) : QRect()) << c.name;
        EXPECT_EQ(card->toolTip(), c.can_stage ? QStringLiteral("Stage hunk")
                                               : QStringLiteral("Save the file to stage this hunk"))
            << c.name;

        // Looks: the Stage outline faint without the offer, no Revert
        // outline without its offer, the frame in accent while pinned.
        const QImage image = shot();
        const QColor stage_outline = image.pixelColor(r - 157, by + 10);
        EXPECT_TRUE(zun_test::near_color(stage_outline, over_card(c.can_stage ? tokens().border : tokens().textFaint)))
            << c.name;
        const QColor revert_outline = image.pixelColor(r - 87, by + 10);
        EXPECT_TRUE(zun_test::near_color(revert_outline, c.can_revert ? over_card(tokens().border) : tokens().overlay))
            << c.name;
        EXPECT_TRUE(zun_test::near_color(image.pixelColor(0, card->height() / 2),
                                         over_card(c.pinned ? tokens().accent : tokens().borderStrong)))
            << c.name;

        // Presses: each live button reports itself and the card stays; a
        // dead one does nothing.
        QSignalSpy stage(card, &DiffPeekPopover::stageRequested);
        QSignalSpy revert(card, &DiffPeekPopover::revertRequested);
        QSignalSpy dismissed(card, &DiffPeekPopover::dismissed);
        QTest::mouseMove(card, card->stage_rect().center());
        EXPECT_EQ(card->cursor().shape(), c.can_stage ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.name;
        QTest::mouseMove(card, card->revert_rect().center());
        EXPECT_EQ(card->cursor().shape(), c.can_revert ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.name;
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->stage_rect().center());
        QTest::mouseClick(card, Qt::RightButton, Qt::NoModifier, card->revert_rect().center());
        EXPECT_EQ(stage.count(), c.can_stage ? 1 : 0) << c.name;
        EXPECT_EQ(revert.count(), c.can_revert ? 1 : 0) << c.name;
        EXPECT_TRUE(card->isVisible()) << c.name;
        // Where the close button is while pinned.
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QRect((w - 1) - 31, by, 22, 20).center());
        EXPECT_EQ(dismissed.count(), c.pinned ? 1 : 0) << c.name;
        EXPECT_EQ(card->isVisible(), !c.pinned) << c.name;
        card->hide();
    }
}

TEST_F(DiffPeekCard, OnlyAPinnedCardClosesOnAnOutsidePressWhichStillReachesItsTarget) {
    for (const bool pinned : {false, true}) {
        PeekModel model = hunk(0, 0, 3);
        model.pinned = pinned;
        show(model);
        QSignalSpy dismissed(card, &DiffPeekPopover::dismissed);
        QSignalSpy pressed(other, &QPushButton::pressed);
        QTest::mousePress(other, Qt::LeftButton);
        EXPECT_EQ(pressed.count(), 1) << pinned;
        EXPECT_EQ(dismissed.count(), pinned ? 1 : 0) << pinned;
        EXPECT_EQ(card->isVisible(), !pinned) << pinned;
        QTest::mouseRelease(other, Qt::LeftButton);
        // A press inside keeps it.
        if (!pinned) QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(200, card->height() - 5));
        EXPECT_EQ(dismissed.count(), pinned ? 1 : 0) << pinned << ": dismissed once";
        card->hide();
    }

    // Unpinning through the model stops the watching at apply_active_mode.
    PeekModel model = hunk(2, 1, 0);
    model.pinned = true;
    show(model);
    card->set_pinned(false);
    card->apply_active_mode();
    QSignalSpy dismissed(card, &DiffPeekPopover::dismissed);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_TRUE(card->isVisible());
}

TEST_F(DiffPeekCard, EscapeDismissesAndGoesNoFurther) {
    PeekModel model = hunk(1, 1, 1);
    model.pinned = true;
    show(model);
    other->setFocus();
    QSignalSpy dismissed(card, &DiffPeekPopover::dismissed);
    QSignalSpy shortcut(escape_action, &QAction::triggered);
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(shortcut.count(), 0) << "the card consumed the Escape";
    EXPECT_FALSE(card->isVisible());
    // Hidden, it watches nothing: Escape belongs to the window again.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(shortcut.count(), 1);

    // Unpinned, Escape closes it while the focus is in it.
    model.pinned = false;
    show(model);
    card->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(card));
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 2);
    EXPECT_EQ(shortcut.count(), 1) << "the focused card took the Escape";
    EXPECT_FALSE(card->isVisible());
}

TEST_F(DiffPeekCard, OutsideTextIsPaintedAsWritten) {
    // Markup in the label or a line is drawn as its characters: the ink
    // ends where the literal text ends.
    const auto ink_right = [](const QImage& image, const QRect& area, const QColor& background) {
        int right = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!zun_test::near_color(image.pixelColor(x, y), background, 24)) right = std::max(right, x);
        return right;
    };
    const struct {
        const char* name;
        QString title;
        QString line;
    } cases[] = {
        {"plain", QStringLiteral("x"), QStringLiteral("y")},
        {"markup", QStringLiteral("<b>x</b>"), QStringLiteral("<i>y</i> &amp; <br>z")},
        {"non-ASCII", QStringLiteral("ветка/ünï"), QStringLiteral("שלום 漢字")},
    };
    for (const auto& c : cases) {
        PeekModel model = hunk(1, 0, 0);
        model.title = c.title;
        model.added = {c.line};
        show(model);
        const QImage image = shot();
        const QFontMetrics metrics(card->font());
        const int header = ink_right(image, QRect(10, 2, 200, card->header_height() - 4), tokens().overlay);
        EXPECT_NEAR(header, 10 + metrics.horizontalAdvance(QStringLiteral("HEAD · ") + c.title), 3) << c.name;
        const QRect row(20, card->header_height() + 5, 360, card->row_height() - 2);
        EXPECT_NEAR(ink_right(image, row, over_card(tokens().addBg)), 20 + metrics.horizontalAdvance(c.line), 3)
            << c.name;
        card->hide();
    }

    // A line of 100,000 characters (right-to-left, CJK, emoji) paints to
    // the card's right margin.
    QString long_line;
    while (long_line.size() < 100000) long_line += QStringLiteral("שלום 漢字 🙂 ");
    PeekModel model = hunk(1, 0, 0);
    model.added = {long_line};
    show(model);
    const QRect row(20, card->header_height() + 5, card->width() - 21, card->row_height() - 2);
    EXPECT_GT(ink_right(zun_test::grab_image(*card), row, over_card(tokens().addBg)), card->width() - 40);
}

}  // namespace
