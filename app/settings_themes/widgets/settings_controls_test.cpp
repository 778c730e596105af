// The five hand-painted settings controls: setters stay silent, each user
// action emits once, the size hints, the press rules, dimming and painting.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <climits>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/widgets/control_painting.h"
#include "app/settings_themes/widgets/picker_control.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/slider_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/swatch_row.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

void send_mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void press(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    send_mouse(widget, QEvent::MouseButtonPress, at, button, button);
}

int width12(const QString& text) { return QFontMetrics(pixel_font(12)).horizontalAdvance(text); }
int width13(const QString& text) { return QFontMetrics(pixel_font(13)).horizontalAdvance(text); }

class ControlsTest : public ::testing::Test {
protected:
    ~ControlsTest() override { ThemeManager::instance().setDirection(ThemeDirection::Slate); }

    zun_test::TempSettingsProfile profile;
    zun_test::SolidHost host{QColor(0, 128, 0)};
};

// ---- Segmented

TEST_F(ControlsTest, SegmentedSettersNeverEmit) {
    Segmented control(&host);
    QSignalSpy spy(&control, &Segmented::changed);
    control.set_options({"a", "b", "c", "d"});
    control.set_index(3);
    EXPECT_EQ(control.index(), 3);
    control.set_options({"x", "y"});
    EXPECT_EQ(control.index(), 0);
    control.set_index(5);
    control.set_index(-1);
    EXPECT_EQ(control.index(), 0);
    control.set_index(1);
    control.set_options({"p", "q", "r"});  // 1 is below the new count: kept
    EXPECT_EQ(control.index(), 1);
    control.set_dimmed(true);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ControlsTest, SegmentedPressSelectsTheSegmentUnderTheMouseOnce) {
    Segmented control(&host);
    control.set_options({"Off", "Selection only", "Always"});
    control.resize(control.sizeHint());
    QSignalSpy spy(&control, &Segmented::changed);

    const double end0 = 1 + width12("Off") + 22;
    const double end1 = end0 + width12("Selection only") + 22;
    ASSERT_EQ(control.segment_left(1), end0);
    ASSERT_EQ(control.segment_left(2), end1);

    press(control, {end0 - 1, 5});  // still the selected first segment
    EXPECT_EQ(spy.count(), 0);
    press(control, {end0 - 0.5, 5});  // rounds to end0: the second segment
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 1);
    press(control, {end0 + 3, 5});  // the selected one again
    EXPECT_EQ(spy.count(), 0);
    press(control, {end1, 5});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(control.index(), 2);

    control.set_index(0);
    const double end2 = end1 + width12("Always") + 22;
    press(control, {end2, 5});  // beyond the last segment
    press(control, {end2 + 40, 5});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(control.index(), 0);
}

TEST_F(ControlsTest, SegmentedWithoutOptionsIgnoresPresses) {
    Segmented control(&host);
    control.resize(60, 26);
    QSignalSpy spy(&control, &Segmented::changed);
    press(control, {5, 5});
    EXPECT_EQ(spy.count(), 0);
}

// A dimmed control looks faded, shows the arrow and ignores presses.
TEST_F(ControlsTest, DimmedSegmentedAndStepperShowTheArrowAndEmitNothing) {
    Segmented segmented(&host);
    segmented.set_options({"Tabs", "Spaces"});
    segmented.resize(segmented.sizeHint());
    Stepper stepper(&host);
    stepper.configure(1, 8, 1, QString());
    stepper.set_value(4);
    stepper.resize(100, 26);
    EXPECT_EQ(segmented.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(stepper.cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy segmented_spy(&segmented, &Segmented::changed);
    QSignalSpy stepper_spy(&stepper, &Stepper::changed);
    segmented.set_dimmed(true);
    stepper.set_dimmed(true);
    EXPECT_EQ(segmented.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(stepper.cursor().shape(), Qt::ArrowCursor);
    press(segmented, {segmented.width() - 5.0, 5});
    press(stepper, {5, 5});
    press(stepper, {95, 5});
    EXPECT_EQ(segmented_spy.count(), 0);
    EXPECT_EQ(stepper_spy.count(), 0);
    EXPECT_EQ(segmented.index(), 0);
    EXPECT_EQ(stepper.value(), 4);

    segmented.set_dimmed(false);
    stepper.set_dimmed(false);
    EXPECT_EQ(segmented.cursor().shape(), Qt::PointingHandCursor);
    press(segmented, {segmented.width() - 5.0, 5});
    press(stepper, {5, 5});
    EXPECT_EQ(segmented_spy.count(), 1);
    EXPECT_EQ(stepper_spy.count(), 1);
}

// The selected segment's fill shows through at 45 % when dimmed.
TEST_F(ControlsTest, DimmedSegmentedPaintsAtReducedOpacity) {
    host.resize(200, 40);
    auto* control = new Segmented(&host);
    control->set_options({"Tabs", "Spaces"});
    control->setGeometry(QRect(QPoint(0, 0), control->sizeHint()));
    host.show();
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QPoint inside(8, control->height() / 2 + 9);  // in the first segment, clear of text and outline

    const QColor normal = zun_test::grab_image(host).pixelColor(inside);
    EXPECT_TRUE(zun_test::near_color(normal, zun_test::blend(t.accentDim, host.color())))
        << normal.name().toStdString();
    control->set_dimmed(true);
    const QColor dimmed = zun_test::grab_image(host).pixelColor(inside);
    EXPECT_TRUE(zun_test::near_color(dimmed, zun_test::blend(t.accentDim, host.color(), kDimmedOpacity)))
        << dimmed.name().toStdString();
}

// ---- Size hints, under both bases

TEST_F(ControlsTest, SizeHintsFollowTheTableUnderSlateAndGraphite) {
    Segmented segmented(&host);
    segmented.set_options({"LF", "CRLF", "CR"});
    Stepper stepper(&host);
    stepper.configure(0, 200, 10, "px");
    Stepper narrow(&host);
    narrow.configure(0, 5, 1, QString());
    Picker picker(&host);
    Slider slider(&host);
    SwatchRow swatches(&host);
    Segmented empty_segmented(&host);

    struct Row {
        const char* base;
        ThemeDirection direction;
        int tall;  // 26 on Slate, 24 on Graphite
    };
    for (const Row& row : {Row{"slate", ThemeDirection::Slate, 26}, Row{"graphite", ThemeDirection::Graphite, 24}}) {
        SCOPED_TRACE(row.base);
        ThemeManager::instance().setDirection(row.direction);
        const int segments = width12("LF") + width12("CRLF") + width12("CR") + 3 * 22 + 2 + 2;
        EXPECT_EQ(segmented.sizeHint(), QSize(segments, row.tall));
        EXPECT_EQ(empty_segmented.sizeHint(), QSize(2, row.tall));
        EXPECT_EQ(stepper.sizeHint(), QSize(std::max(26, width13("200px")) + 66, row.tall));
        EXPECT_EQ(narrow.sizeHint(), QSize(26 + 66, row.tall));
        EXPECT_EQ(picker.sizeHint(), QSize(188, row.tall + 2));
        EXPECT_EQ(slider.sizeHint(), QSize(236, 18));
    }
    EXPECT_EQ(swatches.sizeHint(), QSize(20, 28));
    swatches.set_colors({"#ff0000", "#00ff00", "#0000ff", "orange"});
    EXPECT_EQ(swatches.sizeHint(), QSize(115, 28));
}

// ---- Stepper

TEST_F(ControlsTest, StepperConfigureClampsAndNormalisesTheStepSilently) {
    Stepper control(&host);
    QSignalSpy spy(&control, &Stepper::changed);
    control.set_value(10);
    control.configure(1, 4, 0, QString());
    EXPECT_EQ(control.value(), 4);
    EXPECT_EQ(control.step(), 1);
    control.set_value(-3);
    EXPECT_EQ(control.value(), 1);
    control.configure(1, 4, 1, QString());
    control.configure(1, 4, -7, QString());
    EXPECT_EQ(control.step(), 1);
    control.configure(1, 40, 5, "ms");
    EXPECT_EQ(control.step(), 5);
    EXPECT_EQ(control.suffix(), "ms");
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ControlsTest, StepperPressesStepOnceAndStopAtTheEnds) {
    Stepper control(&host);
    control.configure(0, 12, 5, QString());
    control.set_value(5);
    control.resize(100, 26);
    QSignalSpy spy(&control, &Stepper::changed);

    press(control, {24, 5});  // the number's area
    press(control, {75, 5});
    EXPECT_EQ(spy.count(), 0);
    press(control, {76, 5});  // w - 24: plus
    press(control, {99, 5});
    press(control, {99, 5});  // at the maximum: nothing
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 10);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 12);
    spy.clear();
    press(control, {23.4, 5});  // rounds to 23: minus
    press(control, {0, 5});
    press(control, {0, 5});
    press(control, {0, 5});  // at the minimum: nothing
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 7);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 0);
}

// Steps past the int range saturate instead of wrapping.
TEST_F(ControlsTest, StepperStepsSaturateAtTheIntLimits) {
    Stepper control(&host);
    control.configure(INT_MIN, INT_MAX, INT_MAX, QString());
    control.set_value(INT_MIN + 5);
    control.resize(100, 26);
    QSignalSpy spy(&control, &Stepper::changed);
    press(control, {2, 5});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(control.value(), INT_MIN);
    control.set_value(INT_MAX - 1);
    press(control, {98, 5});
    EXPECT_EQ(control.value(), INT_MAX);
}

// The number and its suffix are centred as one group, 2 px apart.
TEST_F(ControlsTest, StepperCentresTheNumberWithItsSuffix) {
    host.resize(200, 40);
    auto* control = new Stepper(&host);
    control->configure(0, 100, 1, "px");
    control->set_value(12);
    control->setGeometry(0, 0, 121, 26);
    host.show();

    const int tw = width13("12");
    const int sw = width13("px") + 2;
    EXPECT_EQ(control->number_rect(), QRect(60 - (sw + tw) / 2, 0, tw, 26));
    EXPECT_EQ(control->suffix_rect().left(), control->number_rect().right() + 3);

    // The ink of the number lies in its rect, the suffix's in its own.
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QImage image = zun_test::grab_image(host);
    const QRect number = control->number_rect().adjusted(-1, 0, 1, 0);
    const QRect suffix = control->suffix_rect().adjusted(-1, 0, 1, 0);
    EXPECT_GT(zun_test::count_near(image, number, t.text, 24), 0);
    EXPECT_GT(zun_test::count_near(image, suffix, t.textFaint, 24), 0);
    EXPECT_EQ(zun_test::count_near(image, QRect(25, 0, number.left() - 25, 26), t.text, 24), 0);
    EXPECT_EQ(zun_test::count_near(image, QRect(suffix.right() + 1, 0, 96 - suffix.right() - 1, 26), t.text, 24), 0);

    control->configure(0, 100, 1, QString());
    EXPECT_EQ(control->number_rect().left(), 60 - tw / 2);
    EXPECT_TRUE(control->suffix_rect().isEmpty());
}

// ---- Slider

TEST_F(ControlsTest, SliderConfigureWidensAnEmptyRangeAndClampsSilently) {
    Slider control(&host);
    QSignalSpy spy(&control, &Slider::changed);
    control.configure(50, 50, "%");
    EXPECT_EQ(control.minimum(), 50);
    EXPECT_EQ(control.maximum(), 51);
    EXPECT_EQ(control.value(), 50);
    control.configure(0, 10, "x");
    control.set_value(200);
    EXPECT_EQ(control.value(), 10);
    control.configure(INT_MAX, INT_MAX, QString());
    EXPECT_EQ(control.value(), INT_MAX);
    EXPECT_EQ(control.knob_offset(), 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ControlsTest, SliderKnobOffsetRoundsHalvesAwayFromZero) {
    Slider control(&host);
    control.resize(173, 18);  // L = 101
    control.configure(0, 2, QString());
    control.set_value(1);
    EXPECT_EQ(control.knob_offset(), 51);  // 50.5
    control.configure(0, 3, QString());
    EXPECT_EQ(control.knob_offset(), 34);  // 33.67
    control.set_value(3);
    EXPECT_EQ(control.knob_offset(), 101);
}

TEST_F(ControlsTest, SliderDragEmitsOncePerDistinctValue) {
    Slider control(&host);
    control.configure(0, 10, QString());
    control.set_value(5);
    control.resize(172, 18);  // L = 100: one value per 10 px
    QSignalSpy spy(&control, &Slider::changed);

    press(control, {3, 9});  // x at 7 or less: the minimum
    for (int x = 4; x <= 190; ++x)
        send_mouse(control, QEvent::MouseMove, QPointF(x, 9), Qt::NoButton, Qt::LeftButton);
    std::vector<int> values;
    for (const QList<QVariant>& args : spy) values.push_back(args.at(0).toInt());
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(control.value(), 10);
}

TEST_F(ControlsTest, SliderIgnoresOtherButtonsBareMovesAndNarrowTracks) {
    Slider control(&host);
    control.resize(172, 18);
    QSignalSpy spy(&control, &Slider::changed);
    press(control, {100, 9}, Qt::RightButton);
    send_mouse(control, QEvent::MouseMove, QPointF(120, 9), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(spy.count(), 0);

    control.resize(72, 18);  // L = 0
    press(control, {60, 9});
    send_mouse(control, QEvent::MouseMove, QPointF(70, 9), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    control.resize(73, 18);  // L = 1: any x past the start is the maximum
    press(control, {60, 9});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 100);
}

TEST_F(ControlsTest, SliderOverTheWholeIntRangeStaysInRange) {
    Slider control(&host);
    control.configure(INT_MIN, INT_MAX, QString());
    control.resize(172, 18);
    press(control, {57, 9});
    EXPECT_NEAR(static_cast<double>(control.value()), 0.0, 2.0);
    press(control, {500, 9});
    EXPECT_EQ(control.value(), INT_MAX);
    press(control, {-500, 9});
    EXPECT_EQ(control.value(), INT_MIN);
}

// ---- SwatchRow

TEST_F(ControlsTest, SwatchRowHitsTheCellsAndNotTheGaps) {
    SwatchRow control(&host);
    control.set_colors({"#ff0000", "#00ff00", "#0000ff", "orange"});
    control.resize(control.sizeHint());
    struct Hit {
        int x;
        int swatch;
    };
    for (const Hit& hit : {Hit{-1, -1}, Hit{0, 0}, Hit{27, 0}, Hit{28, -1}, Hit{29, 1}, Hit{56, 1}, Hit{57, -1},
                           Hit{58, 2}, Hit{87, 3}, Hit{114, 3}, Hit{115, -1}, Hit{140, -1}}) {
        EXPECT_EQ(control.swatch_at(hit.x), hit.swatch) << "x " << hit.x;
    }

    QSignalSpy spy(&control, &SwatchRow::changed);
    press(control, {28, 14});  // the gap after the first swatch
    press(control, {10, 14});  // the selected one
    EXPECT_EQ(spy.count(), 0);
    press(control, {28.6, 14});  // rounds to 29
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(control.index(), 1);
}

TEST_F(ControlsTest, SwatchRowSettersNeverEmit) {
    SwatchRow control(&host);
    control.resize(120, 28);
    QSignalSpy spy(&control, &SwatchRow::changed);
    press(control, {5, 14});  // no colours: ignored
    control.set_colors({"#111111", "#222222", "#333333"});
    control.set_index(2);
    EXPECT_EQ(control.index(), 2);
    control.set_index(3);
    control.set_index(-2);
    EXPECT_EQ(control.index(), 2);
    control.set_colors({"#111111", "#222222"});
    EXPECT_EQ(control.index(), 0);
    EXPECT_EQ(spy.count(), 0);
}

// The selected swatch is ringed (its colour, then a gap in bg) and checked.
TEST_F(ControlsTest, SwatchRowPaintsTheRingAndTheCheckOnTheSelectedSwatch) {
    host.resize(200, 40);
    auto* control = new SwatchRow(&host);
    control->set_colors({"#e04040", "#40c040", "blue"});
    control->set_index(1);
    control->setGeometry(0, 0, 86, 28);
    host.show();
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QImage image = zun_test::grab_image(host);
    const int y = 28 / 2 - 10;
    const QColor colors[] = {QColor(0xe0, 0x40, 0x40), QColor(0x40, 0xc0, 0x40), QColor(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int x = 4 + 29 * i;
        EXPECT_TRUE(zun_test::near_color(image.pixelColor(x + 10, y + 2), colors[i]));
        const QColor outside_ring = image.pixelColor(x - 3, y + 10);
        const QColor gap = image.pixelColor(x - 1, y + 10);
        const int white = zun_test::count_near(image, QRect(x, y, 20, 20), Qt::white, 100);
        if (i == 1) {
            EXPECT_TRUE(zun_test::near_color(outside_ring, colors[i], 8)) << outside_ring.name().toStdString();
            EXPECT_TRUE(zun_test::near_color(gap, t.bg, 8)) << gap.name().toStdString();
            EXPECT_GT(white, 5);
        } else {
            EXPECT_TRUE(zun_test::near_color(outside_ring, host.color(), 8)) << outside_ring.name().toStdString();
            EXPECT_EQ(white, 0);
        }
    }
}

// ---- Picker

TEST_F(ControlsTest, PickerSettersNeverEmit) {
    Picker control(&host);
    QSignalSpy spy(&control, &Picker::changed);
    control.set_items({"Menlo", "Monaco"});
    EXPECT_EQ(control.value(), "Menlo");
    control.set_value("Monaco");
    control.set_items({"Courier", "Monaco", "menlo"});
    EXPECT_EQ(control.value(), "Monaco");
    control.set_items({"MONACO", "Courier"});  // case-sensitive
    EXPECT_EQ(control.value(), "MONACO");
    control.set_value("Fira Code");  // outside the list
    EXPECT_EQ(control.value(), "Fira Code");
    control.set_items({});
    EXPECT_EQ(control.value(), "Fira Code");
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ControlsTest, ScrollableMenuStyleScrollsAndDefersTheRest) {
    ScrollableMenuStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_Menu_Scrollable), 1);
    for (QStyle::StyleHint hint : {QStyle::SH_Menu_SubMenuPopupDelay, QStyle::SH_Menu_AllowActiveAndDisabled,
                                   QStyle::SH_Menu_FlashTriggeredItem}) {
        EXPECT_EQ(style.styleHint(hint), QApplication::style()->styleHint(hint)) << hint;
    }
}

class PickerMenuTest : public ControlsTest {
protected:
    PickerMenuTest() {
        picker = new Picker(&host);
        picker->set_items({"UTF-8", "UTF-16 LE", "Windows-1252"});
        picker->set_value("UTF-16 LE");
        picker->setGeometry(10, 10, 188, 28);
        host.resize(300, 200);
        host.show();
    }

    // Presses the picker and, once its menu runs, hands the menu to `drive`.
    void open_and(std::function<void(QMenu*)> drive) {
        QTimer::singleShot(0, picker, [this, drive] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menu_seen = open != nullptr;
            if (open) drive(open);
        });
        press(*picker, {20, 10});
    }

    static void choose(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    }

    QPointer<Picker> picker;
    bool menu_seen = false;
};

TEST_F(PickerMenuTest, TheMenuListsTheItemsWithTheValueChecked) {
    QStringList texts;
    QStringList checked;
    bool scrollable = false;
    bool child = false;
    QPoint top_left;
    open_and([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->isCheckable() && action->isChecked()) checked << action->text();
        }
        // The window's style sheet may wrap the menu's style; the hint still holds.
        scrollable = menu->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, menu) == 1;
        child = menu->parent() == picker;
        top_left = menu->geometry().topLeft();
        menu->close();
    });
    ASSERT_TRUE(menu_seen);
    EXPECT_EQ(texts, QStringList({"UTF-8", "UTF-16 LE", "Windows-1252"}));
    EXPECT_EQ(checked, QStringList({"UTF-16 LE"}));
    EXPECT_TRUE(scrollable);
    EXPECT_TRUE(child);
    EXPECT_EQ(top_left, picker->mapToGlobal(QPoint(0, picker->height())));
    // The menu is gone once it returns.
    EXPECT_TRUE(picker->findChildren<QMenu*>().isEmpty());
}

TEST_F(PickerMenuTest, ChoosingEmitsOnlyForAnotherItem) {
    QSignalSpy spy(picker.data(), &Picker::changed);
    open_and([](QMenu* menu) { choose(menu, "UTF-16 LE"); });
    ASSERT_TRUE(menu_seen);
    EXPECT_EQ(spy.count(), 0);
    open_and([](QMenu* menu) { menu->close(); });
    EXPECT_EQ(spy.count(), 0);
    open_and([](QMenu* menu) { choose(menu, "Windows-1252"); });
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Windows-1252");
    EXPECT_EQ(picker->value(), "Windows-1252");
}

// The page that holds the picker may be rebuilt while the menu runs.
TEST_F(PickerMenuTest, APickerDeletedWhileItsMenuRunsReturnsAtOnce) {
    open_and([this](QMenu*) { delete picker.data(); });
    EXPECT_TRUE(menu_seen);
    EXPECT_TRUE(picker.isNull());
}

TEST_F(PickerMenuTest, APickerWithoutItemsOpensNothing) {
    picker->set_items({});
    picker->set_value(QString());
    Picker empty(&host);
    bool opened = false;
    QTimer::singleShot(0, &empty, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    press(empty, {10, 10});
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
}

// ---- Every control repaints on a theme change

template <typename Control>
class Counting : public Control {
public:
    using Control::Control;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        Control::paintEvent(event);
    }
};

TEST_F(ControlsTest, EveryControlRepaintsOnAThemeSwitch) {
    host.resize(400, 200);
    auto* segmented = new Counting<Segmented>(&host);
    auto* stepper = new Counting<Stepper>(&host);
    auto* picker = new Counting<Picker>(&host);
    auto* slider = new Counting<Slider>(&host);
    auto* swatches = new Counting<SwatchRow>(&host);
    segmented->setGeometry(0, 0, 100, 26);
    stepper->setGeometry(0, 30, 100, 26);
    picker->setGeometry(0, 60, 188, 28);
    slider->setGeometry(0, 90, 236, 18);
    swatches->setGeometry(0, 110, 86, 28);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    for (auto* paints : {&segmented->paints, &stepper->paints, &picker->paints, &slider->paints, &swatches->paints})
        *paints = 0;

    ThemeManager& manager = ThemeManager::instance();
    manager.setScheme(manager.schemeId() == "dark" ? "light" : "dark");
    QCoreApplication::processEvents();
    EXPECT_GT(segmented->paints, 0);
    EXPECT_GT(stepper->paints, 0);
    EXPECT_GT(picker->paints, 0);
    EXPECT_GT(slider->paints, 0);
    EXPECT_GT(swatches->paints, 0);
}

}  // namespace
}  // namespace zun_app
