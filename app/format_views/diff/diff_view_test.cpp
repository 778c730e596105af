#include "app/format_views/diff/diff_view.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/format_views/diff/diff_body.h"
#include "app/format_views/diff/diff_columns_header.h"
#include "app/format_views/diff/diff_test_support.h"
#include "app/format_views/diff/diff_top_bar.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "qt_printers.h"
#include "text_view_test_support.h"

namespace {

using zun_app::DiffModel;
using zun_app::DiffView;
using zun_test::added_row;
using zun_test::context_row;
using zun_test::diff_model;
using zun_test::hunk;
using zun_test::removed_row;
using zun_test::send_mouse;

const QString kPath = QStringLiteral("/home/u/проект/src/main.cpp");
const QString kReason = QStringLiteral("Save the file to stage hunks");

class DiffViewTest : public ::testing::Test {
protected:
    DiffViewTest() {
        view_.resize(900, 500);
        view_.show();
    }
    void paint() {
        zun_test::grab_image(*view_.top_bar());
        zun_test::grab_image(*view_.body()->viewport());
    }

    DiffView view_;
    QSignalSpy stage_{&view_, &DiffView::stageRequested};
    QSignalSpy unstage_{&view_, &DiffView::unstageRequested};
    QSignalSpy hunk_{&view_, &DiffView::hunkApplyRequested};
};

TEST_F(DiffViewTest, TheFileButtonStagesOrUnstagesOnlyWhenItMay) {
    struct Case {
        const char* name;
        DiffModel model;
        bool blocked;
        bool want_button;
        int want_stage, want_unstage;
        QString want_tip;
    };
    DiffModel nothing = diff_model({context_row(1, 1)}, {}, 0);
    DiffModel changed = diff_model({removed_row(1), added_row(1)}, {hunk(1, 1, 1, 1)}, 0);
    DiffModel staged = diff_model({added_row(1)}, {hunk(0, 0, 1, 1)}, 1);
    DiffModel pathless = changed;
    pathless.abs_path.clear();
    const std::vector<Case> cases = {
        {"an unstaged change stages", changed, false, true, 1, 0, QStringLiteral("Stage File")},
        {"a staged change unstages", staged, false, true, 0, 1, QStringLiteral("Unstage File")},
        {"no change, no button", nothing, false, false, 0, 0, QString()},
        {"blocked: drawn, but inert and silent", changed, true, true, 0, 0, QString()},
        {"no path: nothing to ask for", pathless, false, true, 0, 0, QStringLiteral("Stage File")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage_.clear();
        unstage_.clear();
        ASSERT_TRUE(zun_test::wait_until([] { return !QToolTip::isVisible(); }, 30000));
        view_.set_model(c.model);
        view_.setActionsBlocked(c.blocked, c.blocked ? kReason : QString());
        paint();
        zun_app::DiffTopBar* bar = view_.top_bar();
        EXPECT_EQ(bar->height(), 34);
        const QRect button = bar->button_rect();
        EXPECT_EQ(!button.isNull(), c.want_button);
        if (c.want_button) {
            EXPECT_EQ(button, QRect(bar->width() - 42, 6, 28, 22));
        }
        const QPoint at = c.want_button ? button.center() : QPoint(bar->width() - 28, 17);
        send_mouse(bar, QEvent::MouseMove, at);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.want_tip);
        EXPECT_EQ(bar->cursor().shape(), c.want_tip.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        send_mouse(bar, QEvent::MouseButtonPress, at);
        EXPECT_EQ(stage_.count(), c.want_stage);
        EXPECT_EQ(unstage_.count(), c.want_unstage);
        for (const QSignalSpy* spy : {&stage_, &unstage_}) {
            if (spy->count() == 1) {
                EXPECT_EQ(spy->at(0).at(0).toString(), kPath);
            }
        }
        EXPECT_EQ(view_.path_empty(), c.model.abs_path.isEmpty());
        send_mouse(bar, QEvent::MouseMove, QPoint(5, 5));
    }
}

TEST_F(DiffViewTest, AHunkChipAsksForItsPathOpAndIndexAndOffersThatHunk) {
    DiffModel model = diff_model({removed_row(2), added_row(2), context_row(3, 3), added_row(9)},
                                 {hunk(2, 1, 2, 1, QStringLiteral("@@ -2 +2 @@ fn «один»")),
                                  hunk(8, 0, 9, 1, QStringLiteral("@@ -8,0 +9 @@ fn «два»"))});
    view_.set_model(model);
    paint();
    const std::vector<zun_app::DiffBody::ChipHit> chips = view_.body()->chips();
    ASSERT_EQ(chips.size(), 4u);  // discard, stage of hunk 0; discard, stage of hunk 1
    send_mouse(view_.body()->viewport(), QEvent::MouseButtonPress, chips[2].rect.center());
    send_mouse(view_.body()->viewport(), QEvent::MouseButtonPress, chips[1].rect.center());
    ASSERT_EQ(hunk_.count(), 2);
    EXPECT_EQ(hunk_.at(0), (QVariantList{kPath, 2, 1}));
    EXPECT_EQ(hunk_.at(1), (QVariantList{kPath, 0, 0}));
    // The window checks a fresh model's hunk at the index against this one.
    EXPECT_EQ(view_.hunk(1), model.hunks[1]);
    EXPECT_EQ(view_.hunk(2), std::nullopt);
    EXPECT_EQ(view_.hunk(-1), std::nullopt);

    view_.setActionsBlocked(true, kReason);
    EXPECT_TRUE(view_.body()->blocked());
    EXPECT_EQ(view_.body()->band_plan(0, 0, 900).reason, kReason);
    paint();
    send_mouse(view_.body()->viewport(), QEvent::MouseButtonPress, view_.body()->chips()[0].rect.center());
    view_.setActionsBlocked(false, QString());
    model.abs_path.clear();
    view_.set_model(model);
    paint();
    send_mouse(view_.body()->viewport(), QEvent::MouseButtonPress, view_.body()->chips()[0].rect.center());
    EXPECT_EQ(hunk_.count(), 2);
}

TEST_F(DiffViewTest, CopyTakesTheNewSideOfTheShownLines) {
    struct Case {
        const char* name;
        DiffModel model;
        QString want;
    };
    const std::vector<Case> cases = {
        {"only removed rows", diff_model({removed_row(1), removed_row(2)}, {}), QString()},
        {"a context and an added row", diff_model({context_row(1, 1, QStringLiteral("a")), added_row(2, QStringLiteral("b"))}, {}),
         QStringLiteral("a\nb\n")},
        {"real text in order, the old lines left out",
         diff_model({context_row(1, 1, QStringLiteral("שלום 🙂")), removed_row(2, QStringLiteral("старое")),
                     added_row(2, QStringLiteral("新しい\r")), {7, 3, 3, QStringLiteral("odd kind"), {}}},
                    {}),
         QStringLiteral("שלום 🙂\n新しい\r\nodd kind\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        view_.set_model(c.model);
        view_.copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.want);
    }
}

TEST_F(DiffViewTest, ATabThatReadsOnlyAndNamesItsFileAndHelp) {
    view_.set_model(diff_model({added_row(1)}, {}));
    EXPECT_FALSE(view_.is_dirty());
    EXPECT_TRUE(view_.is_read_only());
    EXPECT_FALSE(view_.can_recover());
    EXPECT_FALSE(view_.save());
    EXPECT_FALSE(view_.save_as("/tmp/elsewhere.cpp"));
    EXPECT_FALSE(view_.path_empty());
    EXPECT_EQ(view_.current_path(), std::filesystem::path(u8"/home/u/проект/src/main.cpp"));
    EXPECT_EQ(zun_app::help::context_of(&view_), zun_app::help::kGitLink);
    EXPECT_EQ(view_.columns_header()->height(), 30);
}

TEST_F(DiffViewTest, TheHeaderAndPillNameTheComparedSides) {
    struct Case {
        int staged;
        QString pill;
        zun_app::DiffColumnsHeader::Cell left, right;
    };
    const std::vector<Case> cases = {
        {1, QStringLiteral("HEAD ↔ Index"), {QStringLiteral("HEAD"), QStringLiteral("1a2b3c4")},
         {QStringLiteral("Index"), QStringLiteral("staged")}},
        {0, QStringLiteral("Index ↔ Working Tree"), {QStringLiteral("Index"), QStringLiteral("staged")},
         {QStringLiteral("Working Tree"), QStringLiteral("● unstaged")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staged);
        view_.set_model(diff_model({added_row(1)}, {}, c.staged));
        EXPECT_EQ(view_.top_bar()->axis_label(), c.pill);
        EXPECT_EQ(view_.columns_header()->left_cell().title, c.left.title);
        EXPECT_EQ(view_.columns_header()->left_cell().subtitle, c.left.subtitle);
        EXPECT_EQ(view_.columns_header()->right_cell().title, c.right.title);
        EXPECT_EQ(view_.columns_header()->right_cell().subtitle, c.right.subtitle);
    }
}

TEST_F(DiffViewTest, AThemeChangeLaysTheBodyOutInTheNewRowHeight) {
    auto& themes = zun_app::ThemeManager::instance();
    const zun_app::ThemeDirection before = themes.direction();
    themes.setDirection(zun_app::ThemeDirection::Slate);
    view_.set_model(diff_model({context_row(1, 1), removed_row(2), added_row(2)}, {hunk(2, 1, 2, 1)}));
    const int slate_height = view_.body()->content_height();
    EXPECT_EQ(slate_height, 3 * themes.tokens().rowH + zun_app::DiffBody::kBandHeight);
    themes.setDirection(zun_app::ThemeDirection::Graphite);
    EXPECT_EQ(view_.body()->content_height(), 3 * themes.tokens().rowH + zun_app::DiffBody::kBandHeight);
    EXPECT_NE(view_.body()->content_height(), slate_height) << "the two themes have rows of different heights";
    themes.setDirection(before);
}

TEST(DiffTopBar, TheFileTypeMarkTakesTheTextAfterTheLastDot) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Makefile"), QString()},         {QStringLiteral("archive.tar.gz"), QStringLiteral("gz")},
        {QStringLiteral("main.cpp"), QStringLiteral("cpp")}, {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("name."), QString()},             {QStringLiteral("отчёт.ДОКУМЕНТ.md"), QStringLiteral("md")},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(zun_app::DiffTopBar::extension_of(name), ext) << name.toStdString();
}

}  // namespace
