#include "app/shell/palette/command_delegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"

namespace zun_app {
namespace {

using zun_test::count_near;
using zun_test::near_color;

// Paints row `row` of `shown` into a 400 x 34 image over a solid background.
QImage paint_row(const QList<Command>& shown, bool selected, const QColor& background, int row = 0) {
    CommandDelegate delegate(&shown, nullptr);
    QStandardItemModel model(3, 1);
    QImage image(400, CommandDelegate::kRowHeight, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    delegate.paint(&painter, option, model.index(row, 0));
    return image;
}

TEST(CommandDelegate, RowsAre34HighAndASelectedRowIsFilled) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QColor background(0, 255, 0);
    Command command;
    command.label = QStringLiteral("File: Open");
    command.shortcut = QStringLiteral("Ctrl+O");
    command.positions = {0, 6};
    const QList<Command> shown{command};

    CommandDelegate delegate(&shown, nullptr);
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()).height(), 34);

    const QImage plain = paint_row(shown, false, background);
    EXPECT_TRUE(near_color(plain.pixelColor(5, 17), background));
    const QImage selected = paint_row(shown, true, background);
    EXPECT_TRUE(near_color(selected.pixelColor(5, 17), zun_test::blend(t.accentDim, background), 3))
        << selected.pixelColor(5, 17).name().toStdString();
    EXPECT_TRUE(near_color(selected.pixelColor(1, 17), background));  // inset by 2
    // The matched letters take the accent colour; the badge is outlined.
    EXPECT_GT(count_near(selected, QRect(38, 0, 200, 34), t.accent, 40), 0);
    EXPECT_GT(count_near(plain, QRect(300, 8, 89, 18), zun_test::blend(t.border, background), 20), 0);
}

TEST(CommandDelegate, ARowOutsideTheListPaintsNothing) {
    const QColor background(0, 255, 0);
    const QImage image = paint_row({}, true, background, 1);
    EXPECT_EQ(count_near(image, image.rect(), background), image.width() * image.height());
}

}  // namespace
}  // namespace zun_app
