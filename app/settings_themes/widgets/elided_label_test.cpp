#include "app/settings_themes/widgets/elided_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

TEST(ElidedLabel, ShowsTheFullTextElidedToItsWidthAndNeverAsksForMore) {
    const QString name = QString::fromUtf8("Сверхдлинное имя плагина 🚀 ") + QString(400, u'x');
    QWidget holder;
    auto* layout = new QHBoxLayout(&holder);
    auto* label = new ElidedLabel(name, &holder);
    layout->addWidget(label);
    holder.setFixedWidth(160);
    holder.show();
    layout->activate();

    EXPECT_EQ(label->full_text(), name);
    EXPECT_EQ(label->minimumSizeHint().width(), 0);
    EXPECT_EQ(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(name) + 2);
    EXPECT_LE(label->width(), 160);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    EXPECT_LT(holder.minimumSizeHint().width(), 100);

    holder.setFixedWidth(4000);
    layout->activate();
    EXPECT_EQ(label->text(), name);

    label->set_full_text(QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(label->text(), "<b>bold</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace zun_app
