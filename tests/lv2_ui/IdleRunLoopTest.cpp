// The run loop that the host's idle() turns: descriptors polled without
// waiting, timers fired when due, and handlers that come and go mid-turn.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "lv2_ui/IdleRunLoop.h"

using quorelle::lv2ui::IdleRunLoop;
using Clock = IdleRunLoop::Clock;
using std::chrono::milliseconds;

namespace {

struct Handler : VSTGUI::X11::IEventHandler, VSTGUI::X11::ITimerHandler {
    int events = 0;
    int ticks = 0;
    std::function<void()> action;
    void onEvent() override {
        ++events;
        if (action) action();
    }
    void onTimer() override {
        ++ticks;
        if (action) action();
    }
};

// Nothing in these tests reads the byte back, so after one signal() the read end stays readable
// for the rest of the pipe's life, on every later turn too.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void signal() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
};

TEST(IdleRunLoop, OnlyReadableDescriptorsAreHandledAndATurnNeverWaits) {
    IdleRunLoop loop;
    Pipe quiet, busy;
    Handler a, b;
    ASSERT_TRUE(loop.registerEventHandler(quiet.fds[0], &a));
    ASSERT_TRUE(loop.registerEventHandler(busy.fds[0], &b));
    EXPECT_FALSE(loop.registerEventHandler(busy.fds[0], &b)) << "a handler is registered once";
    busy.signal();
    const auto start = Clock::now();
    loop.turn();
    // The quiet pipe never becomes readable, so a turn that waited on it would overrun this bound
    // or hang.
    EXPECT_LT(Clock::now() - start, milliseconds(20));
    EXPECT_EQ(a.events, 0);
    EXPECT_EQ(b.events, 1);
    // The byte in busy is still unread, so its descriptor is still ready in the next turn. Only
    // the unregistration can keep b's count at 1.
    ASSERT_TRUE(loop.unregisterEventHandler(&b));
    loop.turn();
    EXPECT_EQ(b.events, 1);
    EXPECT_EQ(loop.eventHandlerCount(), 1u);
}

TEST(IdleRunLoop, TimersFireWhenDueAndALateTurnFiresOnceNotInABurst) {
    IdleRunLoop loop;
    Handler t;
    ASSERT_TRUE(loop.registerTimer(80, &t));
    // Time is passed to turn() by hand, so nothing sleeps. The period is 80: the turn at 40 is
    // early, the one at 100 fires and puts the next tick at 180, so 130 is quiet. The turn at 1000
    // fires once for all the missed periods and puts the next at 1080. A fixed grid of multiples
    // of 80 would have fired at 1050, after 1040, and this test rules that out.
    const auto start = Clock::now();
    loop.turn(start + milliseconds(40));
    EXPECT_EQ(t.ticks, 0);
    loop.turn(start + milliseconds(100));
    EXPECT_EQ(t.ticks, 1);
    loop.turn(start + milliseconds(130));
    EXPECT_EQ(t.ticks, 1) << "next due a period after the last";
    loop.turn(start + milliseconds(1000));
    EXPECT_EQ(t.ticks, 2) << "missed ticks are skipped";
    loop.turn(start + milliseconds(1050));
    EXPECT_EQ(t.ticks, 2);
    loop.turn(start + milliseconds(1090));
    EXPECT_EQ(t.ticks, 3);
    EXPECT_FALSE(loop.registerTimer(0, &t));
}

// A frame that closes from a handler unregisters other handlers (its pop-up,
// the editor's timer): those must not be called afterwards in the same turn.
TEST(IdleRunLoop, AHandlerUnregisteredDuringATurnIsNotCalledLaterInIt) {
    struct Case {
        const char* what;
        bool firstIsTimer;
        bool secondIsTimer;
    };
    const Case cases[] = {
        {"event removes event", false, false},
        {"event removes timer", false, true},
        {"timer removes timer", true, true},
    };
    for (const Case& c : cases) {
        IdleRunLoop loop;
        Pipe p1, p2;
        Handler first, second;
        // Runs inside first's own callback, while second is already due in the same turn, and
        // removes second by the kind it was registered as.
        first.action = [&] {
            if (c.secondIsTimer) {
                loop.unregisterTimer(&second);
            } else {
                loop.unregisterEventHandler(&second);
            }
        };
        if (c.firstIsTimer) {
            loop.registerTimer(10, &first);
        } else {
            loop.registerEventHandler(p1.fds[0], &first);
            // Both pipes are made readable before the turn, so second is already pending when
            // first removes it.
            p1.signal();
        }
        if (c.secondIsTimer) {
            loop.registerTimer(10, &second);
        } else {
            loop.registerEventHandler(p2.fds[0], &second);
            p2.signal();
        }
        // 50 ms ahead is past the 10 ms period, so timers are due without a sleep. In the mixed
        // case second stays at 0 only if descriptors are handled before timers.
        loop.turn(Clock::now() + milliseconds(50));
        EXPECT_EQ(first.events + first.ticks, 1) << c.what;
        EXPECT_EQ(second.events + second.ticks, 0) << c.what;
    }
}

}  // namespace
