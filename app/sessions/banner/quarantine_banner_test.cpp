#include "app/sessions/banner/quarantine_banner.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_tokens.h"

namespace {

using zun_app::QuarantineBanner;

class QuarantineBannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(600, 80);
        parent.show();
        restore = banner->findChild<QPushButton*>(QStringLiteral("qbRestoreAnyway"));
        dismiss = banner->findChild<QPushButton*>(QStringLiteral("qbDismiss"));
        label = banner->findChild<QLabel*>();
    }

    QWidget parent;
    QuarantineBanner* banner = new QuarantineBanner(&parent);
    QPushButton* restore = nullptr;
    QPushButton* dismiss = nullptr;
    QLabel* label = nullptr;
};

TEST_F(QuarantineBannerTest, EachNoticeHasItsTextAndOnlyTheRecoveryOneOffersRestore) {
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(dismiss, nullptr);
    EXPECT_FALSE(banner->isVisible()) << "hidden until a notice";
    EXPECT_FALSE(banner->showing());

    struct Case {
        int notice;  // 0 crash, 1 binary, 2 recovery, 3 any text
        QString argument;
        QString text;
        bool restore;
    };
    const Case cases[] = {
        {2, "заметки.md", "Unsaved changes to заметки.md not restored: the app crashed on them", true},
        {0, "日本語.txt", "日本語.txt not opened: the app crashed on it", false},
        {2, "[Untitled]", "Unsaved changes to [Untitled] not restored: the app crashed on them", true},
        {1, "core.bin", "core.bin not opened: looks binary, and no plugin accepts it", false},
        {4, "a.txt, b.txt", "a.txt, b.txt not opened: the app crashed on one of them", false},
        {3, "%1 stays 😀", "%1 stays 😀", false},
    };
    for (const Case& c : cases) {
        switch (c.notice) {
            case 0: banner->showSkipped(c.argument); break;
            case 1: banner->showSkippedBinary(c.argument); break;
            case 2: banner->showSkippedRecovery(c.argument); break;
            case 4: banner->showSkippedSeveral(c.argument); break;
            default: banner->show_text(c.argument); break;
        }
        EXPECT_EQ(label->text(), c.text);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_TRUE(banner->showing());
        EXPECT_EQ(restore->isVisible(), c.restore) << c.text.toStdString();
        EXPECT_TRUE(dismiss->isVisible());
    }
}

TEST_F(QuarantineBannerTest, FileNamesShowAsPlainText) {
    banner->showSkipped(QStringLiteral("<b>x</b>.txt"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>x</b>.txt not opened: the app crashed on it"));
}

TEST_F(QuarantineBannerTest, CloseHidesSilentlyAndRestoreAnywayHidesBeforeItAsks) {
    QSignalSpy asked(banner, &QuarantineBanner::restoreRequested);
    banner->showSkippedRecovery(QStringLiteral("a.txt"));
    dismiss->click();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(banner->showing());
    EXPECT_EQ(asked.count(), 0);

    banner->showSkippedRecovery(QStringLiteral("a.txt"));
    bool hidden_when_asked = false;
    QObject::connect(banner, &QuarantineBanner::restoreRequested, banner,
                     [&] { hidden_when_asked = !banner->isVisible() && !banner->showing(); });
    restore->click();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(hidden_when_asked);
}

TEST_F(QuarantineBannerTest, TheStyleSheetWashesTheWarningColourAndFollowsTheTheme) {
    zun_app::ThemeTokens tokens = zun_app::ThemeManager::instance().tokens();
    tokens.warn = QColor(0xE5, 0xA5, 0x0A);
    tokens.border = QColor(0x30, 0x36, 0x3D);
    tokens.text = QColor(0xE6, 0xED, 0xF3);
    tokens.elevated = QColor(0x21, 0x26, 0x2D);
    tokens.panel = QColor(0x16, 0x1B, 0x22);
    EXPECT_EQ(QuarantineBanner::style_sheet(tokens),
              QStringLiteral("zun_app--QuarantineBanner { background:#21e5a50a; border-bottom:1px solid #30363d; }"
                             "QLabel { color:#e6edf3; font-size:12px; background:transparent; }"
                             "QPushButton { color:#e6edf3; background:#21262d; border:1px solid #30363d; "
                             "border-radius:4px; padding:2px 10px; font-size:12px; }"
                             "QPushButton:hover { background:#161b22; }"));

    // A theme change while hidden restyles the banner for its next notice.
    zun_app::ThemeManager& themes = zun_app::ThemeManager::instance();
    const zun_app::ThemeMode before = themes.mode();
    themes.setMode(before == zun_app::ThemeMode::Dark ? zun_app::ThemeMode::Light : zun_app::ThemeMode::Dark);
    EXPECT_EQ(banner->styleSheet(), QuarantineBanner::style_sheet(themes.tokens()));
    themes.setMode(before);
    EXPECT_EQ(banner->styleSheet(), QuarantineBanner::style_sheet(themes.tokens()));
}

}  // namespace
