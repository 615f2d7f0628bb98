/*
 * Tests platform::QtEndSignals, which turns SIGTERM, SIGINT and SIGHUP into OnSignal calls made
 * later on the main thread's Qt event loop. While it exists, earlier handlers are set aside, and
 * they come back when it is destroyed. Only one may exist at a time.
 */
#include "shells/qt/platform/QtEndSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <vector>

namespace {

int argc = 1;
char programName[] = "qt_end_signals_test";
char* argv[] = {programName, nullptr};

// Written from inside a signal handler, so it is volatile sig_atomic_t.
volatile sig_atomic_t earlierHandlerCalls = 0;
extern "C" void EarlierHandler(int) { earlierHandlerCalls = earlierHandlerCalls + 1; }

class QtEndSignalsTest : public ::testing::Test {
protected:
    QCoreApplication application{argc, argv};
};

// Each signal reaches the main thread as a call, in the order sent, and the program lives on.
TEST_F(QtEndSignalsTest, SignalsBecomeCallsOnTheMainThread)
{
    platform::QtEndSignals endSignals;
    std::vector<int> received;
    endSignals.OnSignal = [&](int signalNumber) { received.push_back(signalNumber); };
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        std::raise(signalNumber);
    // std::raise runs the handler before it returns, so an empty list here shows that the calls
    // are deferred.
    EXPECT_TRUE(received.empty()) << "called inside the handler";
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, 5000));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

TEST_F(QtEndSignalsTest, EarlierHandlersComeBackAfterwards)
{
    struct sigaction earlier = {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved = {};
    ::sigaction(SIGHUP, &earlier, &saved);
    {
        platform::QtEndSignals endSignals;
        // A second instance must throw while the first still lives.
        EXPECT_THROW(platform::QtEndSignals second, std::logic_error);
        std::raise(SIGHUP);
        // The earlier handler stays replaced while the instance lives.
        EXPECT_EQ(earlierHandlerCalls, 0);
    }
    // After destruction, SIGHUP reaches the restored earlier handler.
    std::raise(SIGHUP);
    EXPECT_EQ(earlierHandlerCalls, 1);
    // The place is free again.
    EXPECT_NO_THROW(platform::QtEndSignals again);
    ::sigaction(SIGHUP, &saved, nullptr);
}

} // namespace
