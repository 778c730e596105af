// Where the flow layout puts its items: whole lines, size hints kept, hidden
// items skipped, margins and an offset rectangle honoured, and the height it
// asks for the same as the one it fills.
#include "app/search_panel/chips/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "qt_printers.h"

namespace zun_app {
namespace {

struct Chip {
    int width;
    bool hidden = false;
};

struct GeometryCase {
    const char* name;
    int margin;
    QRect rect;
    std::vector<Chip> chips;
    std::vector<QPoint> positions;  // one per visible chip
    int height;                     // heightForWidth(rect.width())
};

TEST(FlowLayout, PlacesChipsOnWholeLines) {
    const std::vector<GeometryCase> cases = {
        {"two share a line, the third wraps", 0, QRect(0, 0, 170, 100), {{80}, {80}, {80}},
         {{0, 0}, {84, 0}, {0, 24}}, 44},
        {"exactly filling the line does not wrap", 0, QRect(0, 0, 164, 100), {{80}, {80}}, {{0, 0}, {84, 0}}, 20},
        {"a chip wider than the row sits alone", 0, QRect(0, 0, 170, 100), {{80}, {300}, {80}},
         {{0, 0}, {0, 24}, {0, 48}}, 68},
        {"a wide first chip is not pushed to a line of its own", 0, QRect(0, 0, 170, 100), {{300}, {80}},
         {{0, 0}, {0, 24}}, 44},
        {"a hidden chip takes no room", 0, QRect(0, 0, 170, 100), {{80}, {80, true}, {80}}, {{0, 0}, {84, 0}}, 20},
        {"margins inset every line", 5, QRect(0, 0, 170, 100), {{80}, {80}}, {{5, 5}, {5, 29}}, 54},
        {"an offset rectangle moves the lines", 0, QRect(10, 30, 170, 100), {{80}, {80}, {80}},
         {{10, 30}, {94, 30}, {10, 54}}, 44},
        {"no chips", 0, QRect(0, 0, 170, 100), {}, {}, 0},
        {"no chips, margins only", 3, QRect(0, 0, 170, 100), {}, {}, 6},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget row;
        auto* layout = new FlowLayout(&row, c.margin, 4, 4);
        std::vector<QWidget*> shown;
        for (const Chip& chip : c.chips) {
            auto* widget = new QWidget(&row);
            widget->setFixedSize(chip.width, 20);
            if (chip.hidden) {
                widget->hide();
            } else {
                shown.push_back(widget);
            }
            layout->addWidget(widget);
        }
        layout->setGeometry(c.rect);
        ASSERT_EQ(shown.size(), c.positions.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->geometry(), QRect(c.positions[i], shown[i]->size())) << "chip " << i;
            EXPECT_EQ(shown[i]->height(), 20);
        }
        for (size_t i = 0; i < c.chips.size(); ++i) {
            EXPECT_EQ(layout->itemAt(static_cast<int>(i))->widget()->width(), c.chips[i].width) << "never shrunk";
        }
        EXPECT_EQ(layout->heightForWidth(c.rect.width()), c.height);
    }
}

TEST(FlowLayout, SizesAndOwnership) {
    QWidget row;
    auto* layout = new FlowLayout(&row, 0, 4, 4);
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());
    EXPECT_EQ(layout->minimumSize(), QSize(-1, -1));
    EXPECT_EQ(layout->sizeHint(), QSize(-1, -1));
    EXPECT_EQ(layout->itemAt(0), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);

    auto* narrow = new QWidget(&row);
    narrow->setMinimumSize(30, 18);
    auto* tall = new QWidget(&row);
    tall->setMinimumSize(10, 26);
    layout->addWidget(narrow);
    layout->addWidget(tall);
    EXPECT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->minimumSize(), QSize(30, 26));
    layout->setContentsMargins(2, 3, 4, 5);
    EXPECT_EQ(layout->minimumSize(), QSize(36, 34));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());

    QLayoutItem* taken = layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), narrow);
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(layout->takeAt(1), nullptr);
    delete taken;
}

// The parent asks the height for its width, so a narrower row grows by lines.
TEST(FlowLayout, ParentGrowsByWholeLines) {
    QWidget row;
    auto* layout = new FlowLayout(&row, 0, 4, 4);
    for (int i = 0; i < 4; ++i) {
        auto* chip = new QWidget(&row);
        chip->setFixedSize(80, 20);
        layout->addWidget(chip);
    }
    EXPECT_EQ(row.heightForWidth(400), 20);
    EXPECT_EQ(row.heightForWidth(170), 44);
    EXPECT_EQ(row.heightForWidth(90), 92);
}

}  // namespace
}  // namespace zun_app
