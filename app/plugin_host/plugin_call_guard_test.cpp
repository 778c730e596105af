#include "app/plugin_host/plugin_call_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zun_app {
namespace {

using namespace std::chrono_literals;

// Turns are keyed by descriptor address, so every test gets its own plug-in.
struct FakePlugin {
    explicit FakePlugin(const char* id) {
        info.api_version = EDITOR_PLUGIN_API_VERSION;
        info.id = id;
        plugin.info = &info;
    }
    EditorPluginInfo info{};
    editor::LoadedPlugin plugin;
};

template <typename Condition>
void wait_until(Condition condition) {
    while (!condition()) std::this_thread::sleep_for(1ms);
}

TEST(PluginCallGuard, IdleTurnIsTakenAtOnceAndHeldForTheGuardsLife) {
    FakePlugin p("org.zun.test.idle");
    EXPECT_FALSE(plugin_call_in_progress(p.plugin));
    for (PluginCaller caller : {PluginCaller::Gui, PluginCaller::Background}) {
        {
            PluginCallGuard guard(p.plugin, caller);
            EXPECT_TRUE(guard);
            EXPECT_TRUE(plugin_call_in_progress(p.plugin));
            EXPECT_FALSE(plugin_gui_call_waiting(p.plugin));
        }
        EXPECT_FALSE(plugin_call_in_progress(p.plugin));
    }
}

TEST(PluginCallGuard, WaitingGuiCallerGoesBeforeAnEarlierBackgroundCaller) {
    FakePlugin p("org.zun.test.priority");
    std::mutex order_mutex;
    std::vector<std::string> order;
    auto note = [&](const char* who) {
        std::lock_guard<std::mutex> lock(order_mutex);
        order.push_back(who);
    };

    auto holder = std::make_unique<PluginCallGuard>(p.plugin, PluginCaller::Gui);
    std::atomic<bool> background_started{false};
    std::thread background([&] {
        background_started = true;
        PluginCallGuard guard(p.plugin, PluginCaller::Background);
        note("background");
    });
    wait_until([&] { return background_started.load(); });
    std::this_thread::sleep_for(5ms);  // let it reach its wait
    std::thread gui([&] {
        PluginCallGuard guard(p.plugin, PluginCaller::Gui);
        note("gui");
        std::this_thread::sleep_for(10ms);  // the background caller keeps waiting meanwhile
    });
    wait_until([&] { return plugin_gui_call_waiting(p.plugin); });

    holder.reset();
    gui.join();
    background.join();
    EXPECT_EQ(order, (std::vector<std::string>{"gui", "background"}));
    EXPECT_FALSE(plugin_gui_call_waiting(p.plugin));
    EXPECT_FALSE(plugin_call_in_progress(p.plugin));
}

TEST(PluginCallGuard, BackgroundCallerGivesUpWhenItsPredicateTurnsTrue) {
    FakePlugin p("org.zun.test.cancel");
    PluginCallGuard holder(p.plugin, PluginCaller::Gui);
    std::atomic<bool> cancel{false};
    std::atomic<int> asked{0};
    std::atomic<bool> returned{false};
    bool got_turn = true;
    std::thread waiter([&] {
        PluginCallGuard guard(p.plugin, [&] {
            ++asked;
            return cancel.load();
        });
        got_turn = static_cast<bool>(guard);
        returned = true;
    });
    wait_until([&] { return asked.load() >= 2; });  // it re-asks while the plug-in stays busy
    EXPECT_FALSE(returned.load());
    cancel = true;
    waiter.join();
    EXPECT_FALSE(got_turn);
    EXPECT_TRUE(plugin_call_in_progress(p.plugin));  // the holder still has it
}

TEST(PluginCallGuard, PredicateIsNotAskedWhenTheTurnIsFree) {
    FakePlugin p("org.zun.test.free");
    int asked = 0;
    {
        PluginCallGuard guard(p.plugin, [&] {
            ++asked;
            return true;
        });
        EXPECT_TRUE(guard);  // the caller's own re-check skips the call
    }
    EXPECT_EQ(asked, 0);

    // When the turn is not free the predicate is asked before the first wait.
    PluginCallGuard holder(p.plugin, PluginCaller::Gui);
    std::thread other([&] {
        PluginCallGuard guard(p.plugin, [&] {
            ++asked;
            return true;
        });
        EXPECT_FALSE(guard);
    });
    other.join();
    EXPECT_EQ(asked, 1);
}

TEST(PluginCallGuard, DifferentPluginsNeverWaitForEachOther) {
    FakePlugin a("org.zun.test.a");
    FakePlugin b("org.zun.test.b");
    std::atomic<bool> a_held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        PluginCallGuard guard(a.plugin, PluginCaller::Gui);
        a_held = true;
        wait_until([&] { return release.load(); });
    });
    wait_until([&] { return a_held.load(); });
    {
        int asked = 0;
        PluginCallGuard gui(b.plugin, PluginCaller::Gui);
        EXPECT_TRUE(gui);
        std::thread background([&] {
            FakePlugin c("org.zun.test.c");
            PluginCallGuard guard(c.plugin, [&] { return ++asked, true; });
            EXPECT_TRUE(guard);
        });
        background.join();
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(plugin_call_in_progress(a.plugin));
    }
    release = true;
    holder.join();
}

TEST(PluginCallGuard, NestedTurnOnTheHoldingThreadIsRefusedInsteadOfDeadlocking) {
    FakePlugin p("org.zun.test.nested");
    PluginCallGuard outer(p.plugin, PluginCaller::Gui);
    ASSERT_TRUE(outer);
#ifdef NDEBUG
    for (PluginCaller caller : {PluginCaller::Gui, PluginCaller::Background}) {
        testing::internal::CaptureStderr();
        {
            PluginCallGuard inner(p.plugin, caller);
            EXPECT_FALSE(inner);
        }
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.rfind("[ERROR][PluginCallGuard] Nested call into org.zun.test.nested", 0), 0u) << out;
        EXPECT_TRUE(plugin_call_in_progress(p.plugin));  // the outer guard still holds it
        EXPECT_FALSE(plugin_gui_call_waiting(p.plugin));
    }
    testing::internal::CaptureStderr();
    PluginCallGuard inner(p.plugin, [] { return false; });
    EXPECT_FALSE(inner);
    testing::internal::GetCapturedStderr();
#else
    EXPECT_DEATH(PluginCallGuard(p.plugin, PluginCaller::Gui), "nested plug-in turn");
#endif
}

TEST(PluginCallGuard, OneCallAtATimeUnderMixedCallers) {
    FakePlugin p("org.zun.test.stress");
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};
    auto call = [&] {
        if (inside.fetch_add(1) != 0) ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
        ++calls;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (t % 3 == 0) {
                    PluginCallGuard guard(p.plugin, PluginCaller::Gui);
                    call();
                } else if (t % 3 == 1) {
                    PluginCallGuard guard(p.plugin, PluginCaller::Background);
                    call();
                } else {
                    PluginCallGuard guard(p.plugin, [] { return false; });
                    if (guard) call();
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(calls.load(), 6 * 300);
    EXPECT_FALSE(plugin_call_in_progress(p.plugin));
    EXPECT_FALSE(plugin_gui_call_waiting(p.plugin));
}

}  // namespace
}  // namespace zun_app
