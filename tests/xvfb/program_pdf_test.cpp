// bin/zun opens a PDF as a user would: the first page shows its text, Ctrl+F
// with a word and F3 bring the page of the second match into view, and the
// page segment of the status strip follows the page the view shows, as it
// does for a jump through the page field.
#include <QImage>

#include <string>

#include "pdf_builder.h"
#include "program_session.h"

namespace {

using zun_test::qpath;

constexpr int kShowTimeoutMs = 120000;

class ProgramPdfTest : public zun_test::ProgramSession {
protected:
    // The share of pixels in `area` that are clearly darker than paper.
    static double dark_share(const QImage& shot, const QRect& area) {
        const QRect box = area.intersected(shot.rect());
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 160) ++dark;
        const double total = double(box.width()) * box.height();
        return total > 0 ? dark / total : 0;
    }

    // The middle of the page view: right of the page list, below the
    // toolbar, above the status strip.
    static QRect page_area(const QImage& shot) {
        return QRect(shot.width() * 45 / 100, shot.height() * 30 / 100, shot.width() * 30 / 100,
                     shot.height() * 40 / 100);
    }
    static QRect status_strip(const QImage& shot) { return QRect(0, shot.height() - 22, shot.width(), 22); }

    // Waits until the screenshot satisfies `ready`; the last one taken.
    QImage shot_when(const QString& window, const std::function<bool(const QImage&)>& ready,
                     int timeout_ms = kShowTimeoutMs) {
        QImage shot;
        wait_for(
            [&] {
                shot = screenshot(window);
                return !shot.isNull() && ready(shot);
            },
            timeout_ms);
        return shot;
    }
};

TEST_F(ProgramPdfTest, SearchWithF3ReachesTheThirdPageAndThePageSegmentSaysSo) {
    zun_test::PdfBuilder pdf;
    for (int i = 0; i < 4; ++i) pdf.add_page();
    pdf.add_text(0, 72, 64, 22, "The zebra report");
    for (int line = 0; line < 24; ++line)
        pdf.add_text(0, 72, 90 + line * 26, 22, "Quarterly report, line " + std::to_string(line + 1));
    pdf.add_text(1, 72, 100, 14, "Second page without the word");
    pdf.add_text(2, 72, 100, 14, "zebra crossing");
    pdf.add_image(2, {72, 110, 470, 600});  // a dark block under the match
    pdf.add_text(3, 72, 100, 14, "last page");
    const auto path = work.path("report.pdf");
    ASSERT_TRUE(pdf.write(path.string()));

    start({qpath(path)});
    const QString window = window_titled("^report\\.pdf — Zun$");
    ASSERT_FALSE(window.isEmpty()) << output();

    // Until the page is rendered the view shows its dark background alone:
    // wait for text on a light page, not for the first dark pixels.
    const QImage first = shot_when(window, [](const QImage& shot) {
        const double share = dark_share(shot, page_area(shot));
        return share > 0.01 && share < 0.3;
    });
    ASSERT_FALSE(first.isNull());
    const double text_share = dark_share(first, page_area(first));
    EXPECT_GT(text_share, 0.01) << "no text on the first page";
    EXPECT_LT(text_share, 0.3) << "the first page is text, not a block";

    click_into(window);
    keys(window, {"ctrl+f"});
    type(window, "zebra");
    // F3 before the results came does nothing and the first result then
    // shows page 1: press again until the block of page 3 is in view.
    QImage third;
    const bool reached = wait_for([&] {
        keys(window, {"F3"});
        third = shot_when(window, [](const QImage& shot) { return dark_share(shot, page_area(shot)) > 0.35; }, 4000);
        return dark_share(third, page_area(third)) > 0.35;
    });
    ASSERT_TRUE(reached) << "F3 did not bring page 3 into view";
    const QImage strip_page3 = third.copy(status_strip(third));

    // The page field's jumps: page 1 gives another segment, page 3 the same
    // one again.
    keys(window, {"Escape", "ctrl+g", "1", "Return"});
    const QImage back = shot_when(window, [&](const QImage& shot) {
        return dark_share(shot, page_area(shot)) < 0.3 && shot.copy(status_strip(shot)) != strip_page3;
    });
    EXPECT_NE(back.copy(status_strip(back)), strip_page3) << "the page segment did not follow the jump to page 1";
    keys(window, {"ctrl+g", "3", "Return"});
    const QImage again =
        shot_when(window, [&](const QImage& shot) { return shot.copy(status_strip(shot)) == strip_page3; });
    EXPECT_EQ(again.copy(status_strip(again)), strip_page3) << "page 3 by the page field";
}

}  // namespace
