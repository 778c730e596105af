// The zoom model: one clamping and stepping rule for every command, and the
// signals a view and its controls see, as a table of command sequences.
#include <QSignalSpy>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/format_views/zoom/zoom_model.h"

namespace {

using zun_app::FitMode;
using zun_app::ZoomModel;

struct Change {
    int zoom;
    FitMode fit;
    bool operator==(const Change&) const = default;
};

struct Case {
    const char* what;
    int start_zoom;
    FitMode start_fit;
    std::function<void(ZoomModel&)> command;
    std::vector<Change> changed;
    std::vector<FitMode> fits_requested;
    int zoom;
    FitMode fit;
};

void PrintTo(const Change& c, std::ostream* os) { *os << "(" << c.zoom << ", " << static_cast<int>(c.fit) << ")"; }

TEST(ZoomModel, CommandsStepClampAndSignal) {
    const FitMode None = FitMode::None, Width = FitMode::Width, Page = FitMode::Page;
    const Case cases[] = {
        {"up from 100", 100, None, [](ZoomModel& m) { m.step_up(); }, {{110, None}}, {}, 110, None},
        {"down from 100", 100, None, [](ZoomModel& m) { m.step_down(); }, {{90, None}}, {}, 90, None},
        {"up from 105", 105, None, [](ZoomModel& m) { m.step_up(); }, {{110, None}}, {}, 110, None},
        {"down from 105", 105, None, [](ZoomModel& m) { m.step_down(); }, {{100, None}}, {}, 100, None},
        {"up from 55", 55, None, [](ZoomModel& m) { m.step_up(); }, {{60, None}}, {}, 60, None},
        {"down from 55", 55, None, [](ZoomModel& m) { m.step_down(); }, {{50, None}}, {}, 50, None},
        {"up from 395", 395, None, [](ZoomModel& m) { m.step_up(); }, {{400, None}}, {}, 400, None},
        {"up at 400", 400, None, [](ZoomModel& m) { m.step_up(); }, {}, {}, 400, None},
        {"up at 400 fitting the width", 400, Width, [](ZoomModel& m) { m.step_up(); }, {{400, None}}, {}, 400, None},
        {"down at 50", 50, None, [](ZoomModel& m) { m.step_down(); }, {}, {}, 50, None},
        {"down from 51", 51, None, [](ZoomModel& m) { m.step_down(); }, {{50, None}}, {}, 50, None},
        {"3 notches at 100", 100, None, [](ZoomModel& m) { m.apply_wheel(3); }, {{116, None}}, {}, 116, None},
        {"1 notch at 100", 100, None, [](ZoomModel& m) { m.apply_wheel(1); }, {{105, None}}, {}, 105, None},
        {"-1 notch at 100", 100, None, [](ZoomModel& m) { m.apply_wheel(-1); }, {{95, None}}, {}, 95, None},
        {"1 notch at 50", 50, None, [](ZoomModel& m) { m.apply_wheel(1); }, {{53, None}}, {}, 53, None},
        {"-1 notch at 50", 50, None, [](ZoomModel& m) { m.apply_wheel(-1); }, {}, {}, 50, None},
        {"1000 notches", 100, None, [](ZoomModel& m) { m.apply_wheel(1000); }, {{400, None}}, {}, 400, None},
        {"-1000 notches", 100, None, [](ZoomModel& m) { m.apply_wheel(-1000); }, {{50, None}}, {}, 50, None},
        {"0 notches while fitting", 120, Page, [](ZoomModel& m) { m.apply_wheel(0); }, {}, {}, 120, Page},
        {"preset", 100, None, [](ZoomModel& m) { m.set_zoom(150); }, {{150, None}}, {}, 150, None},
        {"preset 30", 100, None, [](ZoomModel& m) { m.set_zoom(30); }, {{50, None}}, {}, 50, None},
        {"actual size at 100", 100, None, [](ZoomModel& m) { m.actual_size(); }, {}, {}, 100, None},
        {"actual size while fitting", 100, Page, [](ZoomModel& m) { m.actual_size(); }, {{100, None}}, {}, 100, None},
        {"fit width twice", 130, None,
         [](ZoomModel& m) {
             m.request_fit(FitMode::Width);
             m.request_fit(FitMode::Width);
         },
         {{130, Width}}, {Width, Width}, 130, Width},
        {"fit then the view's answer", 100, None,
         [](ZoomModel& m) {
             m.request_fit(FitMode::Page);
             m.set_fit_percent(73);
             m.set_fit_percent(73);
         },
         {{100, Page}, {73, Page}}, {Page}, 73, Page},
        {"fit percent while fixed", 100, None, [](ZoomModel& m) { m.set_fit_percent(150); }, {}, {}, 100, None},
        {"fit percent 30 while fitting", 100, Width, [](ZoomModel& m) { m.set_fit_percent(30); }, {{50, Width}}, {},
         50, Width},
        {"fit None at 100", 100, None, [](ZoomModel& m) { m.request_fit(FitMode::None); }, {}, {}, 100, None},
        {"fit None while fitting at 80", 80, Width, [](ZoomModel& m) { m.request_fit(FitMode::None); },
         {{100, None}}, {}, 100, None},
        {"commit the same", 100, None, [](ZoomModel& m) { m.commit(100, FitMode::None); }, {}, {}, 100, None},
        {"commit 900 fitting", 100, None, [](ZoomModel& m) { m.commit(900, FitMode::Width); }, {{400, Width}}, {},
         400, Width},
    };
    for (const Case& c : cases) {
        ZoomModel model;
        model.commit(c.start_zoom, c.start_fit);
        QSignalSpy changed(&model, &ZoomModel::changed);
        QSignalSpy fit_requested(&model, &ZoomModel::fitRequested);
        c.command(model);
        std::vector<Change> seen;
        for (const QList<QVariant>& args : changed) seen.push_back({args[0].toInt(), args[1].value<FitMode>()});
        std::vector<FitMode> fits;
        for (const QList<QVariant>& args : fit_requested) fits.push_back(args[0].value<FitMode>());
        EXPECT_EQ(seen, c.changed) << c.what;
        EXPECT_EQ(fits, c.fits_requested) << c.what;
        EXPECT_EQ(model.zoom_percent(), c.zoom) << c.what;
        EXPECT_EQ(model.fit(), c.fit) << c.what;
    }
}

}  // namespace
