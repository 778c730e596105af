// The chips: what each kind is, the style sheet every kind reads (checked
// rule by rule against the look each kind must have), what a chip paints
// at its right edge, and outside text that must not become a mnemonic.
#include "app/search_panel/chips/search_token.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "qt_printers.h"

#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"

namespace zun_app {
namespace {

// selector -> declarations (property -> value), rules of one selector merged
// in order, as the style sheet engine reads them.
using Rules = QMap<QString, QMap<QString, QString>>;

Rules parse_rules(const QString& qss) {
    Rules rules;
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    for (const QRegularExpressionMatch& m : rule.globalMatch(qss)) {
        for (const QString& selector : m.captured(1).split(QLatin1Char(','))) {
            for (const QString& declaration : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
                if (colon < 0) continue;
                rules[selector.trimmed()][declaration.left(colon).trimmed()] = declaration.mid(colon + 1).trimmed();
            }
        }
    }
    return rules;
}

ThemeTokens distinct_tokens() {
    ThemeTokens tokens = ThemeManager::instance().tokens();
    tokens.chrome2 = QColor(0x10, 0x11, 0x12);
    tokens.text = QColor(0x20, 0x21, 0x22);
    tokens.borderStrong = QColor(0x30, 0x31, 0x32, 40);
    tokens.textDim = QColor(0x40, 0x41, 0x42);
    tokens.border = QColor(0x50, 0x51, 0x52, 80);
    tokens.warn = QColor(0x60, 0x61, 0x62);
    tokens.accent = QColor(0x70, 0x71, 0x72);
    tokens.accentDim = QColor(0x80, 0x81, 0x82, 120);
    tokens.mono = QStringLiteral("JetBrains Mono, monospace");
    tokens.textFaint = QColor(0x90, 0x91, 0x92);
    tokens.bg = QColor(0xA0, 0xA1, 0xA2);
    return tokens;
}

TEST(TokenQss, EveryKindGetsItsLookFromItsToken) {
    const ThemeTokens t = distinct_tokens();
    const QString qss = token_qss(t);
    EXPECT_FALSE(qss.contains(QLatin1Char('%'))) << qss.toStdString();
    const Rules rules = parse_rules(qss);
    const QString mono = css_font_families(t.mono);
    const QString chips[] = {"scopeToken", "lockToken", "setToken", "patternToken", "addToken"};
    for (const QString& chip : chips) {
        const auto& d = rules.value("QToolButton#" + chip);
        SCOPED_TRACE(chip.toStdString());
        EXPECT_EQ(d.value("border-radius"), "4px");
        EXPECT_EQ(d.value("font-size"), "11px");
    }
    struct Expect {
        const char* selector;
        const char* property;
        QString value;
    };
    const Expect expected[] = {
        {"QToolButton#scopeToken", "background", t.chrome2.name()},
        {"QToolButton#scopeToken", "color", t.text.name()},
        {"QToolButton#scopeToken", "border", "1px solid " + css_rgba(t.borderStrong)},
        {"QToolButton#scopeToken", "padding", "0 6px"},
        {"QToolButton#lockToken", "background", "transparent"},
        {"QToolButton#lockToken", "color", t.textDim.name()},
        {"QToolButton#lockToken", "border", "1px solid " + css_rgba(t.border)},
        {"QToolButton#lockToken[warn=\"true\"]", "color", t.warn.name()},
        {"QToolButton#lockToken[warn=\"true\"]", "border-color", t.warn.name()},
        {"QToolButton#scopeToken[hasMenu=\"true\"]", "padding-right", "18px"},
        {"QToolButton#lockToken[hasMenu=\"true\"]", "padding-right", "18px"},
        {"QToolButton#setToken", "padding-right", "18px"},
        {"QToolButton#patternToken", "padding-right", "18px"},
        {"QToolButton#scopeToken::menu-indicator", "image", "none"},
        {"QToolButton#lockToken::menu-indicator", "width", "0px"},
        {"QToolButton#scopeToken:hover", "border-color", t.accent.name()},
        {"QToolButton#lockToken:hover", "border-color", t.accent.name()},
        {"QToolButton#patternToken:hover", "border-color", t.accent.name()},
        {"QToolButton#setToken", "background", css_rgba(t.accentDim)},
        {"QToolButton#setToken", "color", t.accent.name()},
        {"QToolButton#setToken", "border", "none"},
        {"QToolButton#patternToken", "color", t.textDim.name()},
        {"QToolButton#patternToken", "border", "1px solid " + css_rgba(t.border)},
        {"QToolButton#patternToken", "font-family", mono},
        {"QToolButton#addToken", "color", t.textFaint.name()},
        {"QToolButton#addToken", "border", "1px dashed " + css_rgba(t.borderStrong)},
        {"QToolButton#addToken:hover", "color", t.textDim.name()},
        {"QLineEdit#filterEdit", "background", t.bg.name()},
        {"QLineEdit#filterEdit", "color", t.text.name()},
        {"QLineEdit#filterEdit", "border", "1px solid " + t.accent.name()},
        {"QLineEdit#filterEdit", "border-radius", "4px"},
        {"QLineEdit#filterEdit", "font-family", mono},
        {"QLineEdit#filterEdit", "font-size", "11px"},
        {"QLineEdit#filterEdit", "padding", "0 6px"},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(rules.value(e.selector).value(e.property), e.value) << e.selector << " " << e.property;
    }
    // Scope and lock chips without a menu keep the common 6-pixel inset.
    EXPECT_FALSE(rules.value("QToolButton#scopeToken").contains("padding-right"));
}

TEST(SearchToken, KindsNamesAndManners) {
    const std::pair<int, const char*> kinds[] = {
        {0, "scopeToken"}, {1, "lockToken"}, {2, "setToken"}, {3, "patternToken"}, {4, "addToken"}, {5, ""}, {99, ""},
    };
    for (const auto& [value, name] : kinds) {
        SearchToken chip(static_cast<TokenKind>(value));
        EXPECT_EQ(chip.objectName(), QString::fromLatin1(name)) << value;
        EXPECT_EQ(chip.height(), 20);
        EXPECT_EQ(chip.minimumHeight(), 20);
        EXPECT_EQ(chip.maximumHeight(), 20);
        EXPECT_EQ(chip.iconSize(), QSize(11, 11));
        EXPECT_EQ(chip.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(chip.focusPolicy(), Qt::TabFocus);
        EXPECT_EQ(chip.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(chip.property("hasMenu").toBool());
        EXPECT_FALSE(chip.property("warn").toBool());
    }
    SearchToken scope(TokenKind::Scope);
    scope.set_has_menu(true);
    EXPECT_TRUE(scope.has_menu());
    EXPECT_TRUE(scope.property("hasMenu").toBool());
    EXPECT_EQ(scope.popupMode(), QToolButton::InstantPopup);
    scope.set_has_menu(false);
    EXPECT_FALSE(scope.property("hasMenu").toBool());
    EXPECT_EQ(scope.popupMode(), QToolButton::DelayedPopup);
}

// Chips painted in a host with the chips' style sheet over black.
class ChipPaint : public ::testing::Test {
protected:
    ChipPaint() {
        host.setStyleSheet(token_qss(tokens()));
        host.resize(400, 160);
    }
    static const ThemeTokens& tokens() { return ThemeManager::instance().tokens(); }

    SearchToken* add(TokenKind kind, const QString& text) {
        auto* chip = new SearchToken(kind, &host);
        chip->set_label(text);
        chip->move(10, 10 + 30 * static_cast<int>(host.children().size()));
        chip->show();
        return chip;
    }
    // The chip as painted over the host, one image pixel per pixel.
    QImage paint(SearchToken* chip) {
        if (!host.isVisible()) {
            host.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        }
        chip->resize(chip->sizeHint());
        QPixmap pixmap = host.grab(chip->geometry());
        pixmap.setDevicePixelRatio(1.0);
        return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Pixels of `area` that are far from `background` (glyph or text ink).
    static int ink(const QImage& image, const QRect& area, const QColor& background) {
        return area.width() * area.height() - zun_test::count_near(image, area, background, 24);
    }
    // Pixels of `area` that lean to red: the test's glyph colour.
    static int red_ink(const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() - c.blue() > 40 && c.red() - c.green() > 40) ++count;
            }
        return count;
    }
    static QRect glyph_square(const QImage& image) {
        return QRect(image.width() - 14, (image.height() - 11) / 2, 11, 11);
    }
    // The right 18 columns, clear of the rounded corners.
    static QRect right_inset(const QImage& image) { return QRect(image.width() - 18, 5, 17, image.height() - 10); }

    zun_test::SolidHost host{QColor(0, 0, 0)};
};

TEST_F(ChipPaint, RemovableChipPaintsItsCrossOnlyOnceColouredAndKeepsItsInset) {
    SearchToken* set = add(TokenKind::Set, "cpp");
    const QColor fill = zun_test::blend(tokens().accentDim, host.color());

    const QImage bare = paint(set);
    EXPECT_EQ(bare.height(), 20);
    EXPECT_EQ(ink(bare, right_inset(bare), fill), 0) << "nothing in the inset before a cross colour";
    EXPECT_GT(ink(bare, QRect(6, 3, bare.width() - 24, 14), fill), 10) << "the text is drawn left of the inset";

    set->set_cross_color(QColor(255, 0, 0));
    const QImage crossed = paint(set);
    EXPECT_EQ(crossed.width(), bare.width()) << "the inset does not depend on the cross";
    EXPECT_GT(red_ink(crossed, glyph_square(crossed)), 3);
    EXPECT_EQ(red_ink(crossed, QRect(0, 0, crossed.width() - 14, crossed.height())), 0);

    // A pattern chip crosses too; a scope chip never does.
    SearchToken* pattern = add(TokenKind::Pattern, "*.h");
    pattern->set_cross_color(QColor(255, 0, 0));
    const QImage pattern_image = paint(pattern);
    EXPECT_GT(red_ink(pattern_image, glyph_square(pattern_image)), 3);
    SearchToken* scope = add(TokenKind::Scope, "src");
    scope->set_cross_color(QColor(255, 0, 0));
    const QImage scope_image = paint(scope);
    EXPECT_EQ(red_ink(scope_image, scope_image.rect()), 0);
}

TEST_F(ChipPaint, ChevronAndInsetFollowTheMenuFlag) {
    SearchToken* scope = add(TokenKind::Scope, "Folder src");
    scope->set_chevron_color(QColor(255, 0, 0));
    const QImage plain = paint(scope);
    EXPECT_EQ(red_ink(plain, plain.rect()), 0) << "no chevron without a menu";

    scope->set_has_menu(true);
    const QImage with_menu = paint(scope);
    EXPECT_EQ(with_menu.width() - plain.width(), 12) << "the right inset grows from 6 to 18 pixels";
    EXPECT_GT(red_ink(with_menu, glyph_square(with_menu)), 3);
    EXPECT_EQ(ink(with_menu, QRect(with_menu.width() - 18, 3, 4, with_menu.height() - 6), tokens().chrome2), 0)
        << "the text stays out of the inset";

    scope->set_has_menu(false);
    const QImage again = paint(scope);
    EXPECT_EQ(again.width(), plain.width());
    EXPECT_EQ(red_ink(again, again.rect()), 0);
}

TEST_F(ChipPaint, WarnTurnsTheLockChipsBorder) {
    SearchToken* lock = add(TokenKind::Lock, "Project: 2 sets");
    const QImage calm = paint(lock);
    const QPoint edge(0, calm.height() / 2);
    EXPECT_FALSE(zun_test::near_color(calm.pixelColor(edge), tokens().warn, 8));
    lock->set_warn(true);
    const QImage warned = paint(lock);
    EXPECT_TRUE(zun_test::near_color(warned.pixelColor(edge), tokens().warn, 8)) << "re-polished on the property";
}

// Outside text keeps its '&': the chip reads "a&b", and Alt+B clicks nothing,
// while a chip whose text was set raw would be clicked by its mnemonic.
TEST(SearchToken, AmpersandIsShownAndGivesNoShortcut) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* chip = new SearchToken(TokenKind::Pattern, &window);
    chip->set_label(QStringLiteral("a&b"));
    auto* raw = new SearchToken(TokenKind::Pattern, &window);
    raw->setText(QStringLiteral("c&d"));
    layout->addWidget(chip);
    layout->addWidget(raw);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(chip->label(), "a&b");
    EXPECT_TRUE(QKeySequence::mnemonic(chip->text()).isEmpty());
    SearchToken same_raw(TokenKind::Pattern);
    same_raw.setText(QStringLiteral("a&b"));
    EXPECT_GT(chip->sizeHint().width(), same_raw.sizeHint().width()) << "the '&' takes room: it is drawn";

    QSignalSpy chip_clicks(chip, &QToolButton::clicked);
    QSignalSpy raw_clicks(raw, &QToolButton::clicked);
    // A mnemonic clicks after a short animation: the raw chip's click, asked
    // for second, arrives after any the first could have caused.
    QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raw_clicks.size() == 1; }, 10'000)) << "the shortcut road works here";
    EXPECT_EQ(chip_clicks.size(), 0);

    const QString texts[] = {"R&D", "&&", "&", "folder & more", "проект&тест", "ملف&مجلد", "😀&🎉", ""};
    for (const QString& text : texts) {
        chip->set_label(text);
        EXPECT_EQ(chip->label(), text);
        EXPECT_TRUE(QKeySequence::mnemonic(chip->text()).isEmpty()) << text.toStdString();
    }
}

}  // namespace
}  // namespace zun_app
