// The dialog card and the link dialog: placement over the parent's window,
// the header's shortcut label, the keys that end the dialog, the theme's
// colours (also when the theme changes while it is open), the opaque square
// card where nothing composites the screen, and the link fields read back
// as typed, never as markup.
#include <QApplication>
#include <QFrame>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/format_views/rich/dialogs/link_dialog.h"
#include "app/format_views/rich/dialogs/rich_dialog_card.h"
#include "app/format_views/rich/typing_test_support.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "qt_printers.h"

namespace {

using zun_app::LinkDialog;
using zun_app::RichDialogCard;
using zun_app::ThemeManager;
using zun_app::ThemeMode;

constexpr int kWaitMs = 30000;

QFrame* card_of(const QDialog& dialog) { return dialog.findChild<QFrame*>(QStringLiteral("dialogCard")); }
QLabel* label_of(const QDialog& dialog, const char* name) {
    return dialog.findChild<QLabel*>(QString::fromLatin1(name));
}

TEST(DialogCard, IsCentredOnItsParentsWindow) {
    struct Case {
        QRect window;
        QSize own;
        QPoint expected;
    };
    const Case cases[] = {
        // Centre 499.5 truncated to 499, minus 257; 399 minus 149.
        {{100, 100, 800, 600}, {516, 300}, {242, 250}},
        {{0, 0, 1920, 1080}, {420, 240}, {750, 420}},
        // A dialog larger than the window reaches past its left and top.
        {{50, 40, 300, 200}, {516, 300}, {-58, -10}},
    };
    for (const Case& c : cases) EXPECT_EQ(RichDialogCard::centred_position(c.window, c.own), c.expected) << c.window.x() << "," << c.window.y();

    // A real dialog over a window, opened from a widget inside it.
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    auto* inner = new QWidget(&window);
    inner->setGeometry(500, 400, 80, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    LinkDialog dialog(QStringLiteral("текст"), QStringLiteral("https://example.org"), false, inner);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.pos(), RichDialogCard::centred_position(window.geometry(), dialog.size()));
}

TEST(DialogCard, TheShortcutLabelShowsOnlyWithAShortcut) {
    RichDialogCard card(420);
    QLabel* shortcut = label_of(card, "cardKbd");
    ASSERT_NE(shortcut, nullptr);
    const struct {
        QString shortcut;
        bool shown;
    } steps[] = {{QStringLiteral("Ctrl K"), true}, {QString(), false}, {QStringLiteral("Ctrl ⇧ I"), true}};
    for (const auto& step : steps) {
        card.set_header(QIcon(), QStringLiteral("Заголовок"), step.shortcut);
        EXPECT_EQ(!shortcut->isHidden(), step.shown) << step.shortcut.toStdString();
        EXPECT_EQ(shortcut->text(), step.shortcut);
    }
    card.set_footer(QStringLiteral("Esc — отмена"), QStringLiteral("Вставить"));
    EXPECT_EQ(label_of(card, "cardFooterHint")->text(), QStringLiteral("Esc — отмена"));
    EXPECT_EQ(card.primary_button()->text(), QStringLiteral("Вставить"));
}

TEST(DialogCard, EscapeAndCancelRejectEnterAndThePrimaryButtonAccept) {
    const struct {
        const char* way;
        int expected;
    } ways[] = {{"escape", QDialog::Rejected},
                {"cancel", QDialog::Rejected},
                {"enter", QDialog::Accepted},
                {"return", QDialog::Accepted},
                {"primary", QDialog::Accepted}};
    for (const auto& w : ways) {
        LinkDialog dialog(QStringLiteral("שלום"), QStringLiteral("https://example.org/漢字"), true);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The address field holds the focus, as when typing into it.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.address_field()->hasFocus(), kWaitMs);
        const std::string way = w.way;
        if (way == "escape") QTest::keyClick(dialog.address_field(), Qt::Key_Escape);
        if (way == "enter") QTest::keyClick(dialog.address_field(), Qt::Key_Enter);
        if (way == "return") QTest::keyClick(dialog.address_field(), Qt::Key_Return);
        if (way == "cancel") QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cardCancel")), Qt::LeftButton);
        if (way == "primary") QTest::mouseClick(dialog.primary_button(), Qt::LeftButton);
        ASSERT_EQ(finished.count(), 1) << w.way;
        EXPECT_EQ(finished.at(0).at(0).toInt(), w.expected) << w.way;
        EXPECT_FALSE(dialog.isVisible()) << w.way;
    }
}

TEST(DialogCard, ThePrimaryButtonsTextFollowsTheThemeModeAlsoWhileOpen) {
    ThemeManager& themes = ThemeManager::instance();
    LinkDialog dialog(QString(), QString(), false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const struct {
        ThemeMode mode;
        const char* primary_text;
    } modes[] = {{ThemeMode::Dark, "#10131a"}, {ThemeMode::Light, "#ffffff"}, {ThemeMode::Dark, "#10131a"}};
    for (const auto& m : modes) {
        themes.setMode(m.mode);
        const zun_app::ThemeTokens& t = themes.tokens();
        const QString sheet = card_of(dialog)->styleSheet();
        EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton#cardPrimary { border:none; border-radius:%1px; "
                                                  "padding:0 14px; color:%2; background:%3; }")
                                       .arg(t.radius - 1)
                                       .arg(QLatin1String(m.primary_text), t.accent.name(QColor::HexRgb))))
            << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("QFrame#dialogCard { background:%1;").arg(t.panel.name(QColor::HexRgb))))
            << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("QLabel#cardTitle { color:%1; }").arg(t.text.name(QColor::HexRgb))));
        EXPECT_TRUE(sheet.contains(QStringLiteral("QLineEdit#cardField:focus, QLineEdit#cardFieldMono:focus { border:1px "
                                                  "solid %1; background:%2; }")
                                       .arg(t.accent.name(QColor::HexRgb), zun_app::css_rgba(t.accentDim))));
    }
}

TEST(DialogCard, WithoutCompositingTheWindowIsTheCardFramedByTheStrongBorder) {
    // The offscreen platform composites nothing: no room for a shadow, no
    // shadow, no translucent window, a square card in the strong border.
    LinkDialog dialog(QString(), QString(), false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.translucent());
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.layout()->contentsMargins(), QMargins());
    EXPECT_EQ(card_of(dialog)->graphicsEffect(), nullptr);
    EXPECT_EQ(dialog.width(), LinkDialog::kCardWidth);
    const zun_app::ThemeTokens& t = ThemeManager::instance().tokens();
    EXPECT_TRUE(card_of(dialog)->styleSheet().contains(
        QStringLiteral("QFrame#dialogCard { background:%1; border:1px solid %2; border-radius:0px; }")
            .arg(t.panel.name(QColor::HexRgb), zun_app::css_rgba(t.borderStrong))))
        << card_of(dialog)->styleSheet().toStdString();
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.isModal());
}

TEST(LinkDialog, ReadsBackWhatWasTypedAsPlainText) {
    const struct {
        QString text;
        QString href;
        QString expected_href;
        bool editing;
    } cases[] = {
        {QStringLiteral("  Глава  "), QStringLiteral("   https://пример.рф/путь  \t"), QStringLiteral("https://пример.рф/путь"),
         true},
        {QStringLiteral("<b>жирный</b> &amp;"), QStringLiteral("<i>#якорь</i>"), QStringLiteral("<i>#якорь</i>"), false},
        {QStringLiteral("مرحبا 😀 漢字"), QStringLiteral("mailto:אדם@example.org"), QStringLiteral("mailto:אדם@example.org"),
         false},
        {QString(), QString(), QString(), false},
    };
    for (const auto& c : cases) {
        LinkDialog dialog(c.text, c.href, c.editing);
        EXPECT_EQ(dialog.text(), c.text);
        EXPECT_EQ(dialog.href(), c.expected_href);
        // A field's text is what it shows: markup stays as characters.
        EXPECT_EQ(dialog.text_field()->displayText(), c.text);
        EXPECT_EQ(label_of(dialog, "cardTitle")->text(),
                  c.editing ? QStringLiteral("Edit link") : QStringLiteral("Insert link"));
        EXPECT_EQ(label_of(dialog, "cardKbd")->text(), QStringLiteral("Ctrl K"));
        EXPECT_EQ(label_of(dialog, "cardTitle")->textFormat(), Qt::PlainText);
    }

    // Typed text is read as typed; the address trimmed.
    LinkDialog dialog(QString(), QString(), false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.address_field()->hasFocus(), kWaitMs);
    zun_test::type_into(dialog.address_field(), QStringLiteral("  #глава-2 "));
    zun_test::type_into(dialog.text_field(), QStringLiteral(" два "));
    EXPECT_EQ(dialog.href(), QStringLiteral("#глава-2"));
    EXPECT_EQ(dialog.text(), QStringLiteral(" два "));
}

TEST(LinkDialog, OpensWithTheWholeAddressSelected) {
    LinkDialog dialog(QStringLiteral("текст"), QStringLiteral("https://example.org/очень/длинный/путь"), true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.address_field()->hasFocus(), kWaitMs);
    EXPECT_EQ(dialog.address_field()->selectedText(), QStringLiteral("https://example.org/очень/длинный/путь"));
    // Typing replaces the address.
    zun_test::type_into(dialog.address_field(), QStringLiteral("#конец"));
    EXPECT_EQ(dialog.href(), QStringLiteral("#конец"));
}

}  // namespace
