#include <velotra/platform/RunLoop/ThrottledLog.h>

#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <string>

using namespace velotra::platform;

// Each kind on the manual clock: a flood gives one line, the next second's
// first line says how many were left out, and kinds do not share a budget.
TEST(ThrottledLogTest, OneLinePerKindPerSecondSayingHowManyWereLeftOut) {
    auto clock = velotra::testing::installManualClock();
    velotra::testing::LogCapture log;
    ThrottledLog a, b;
    int written = 0;
    for (int i = 0; i < 1000; ++i) written += a.write("a " + std::to_string(i));
    EXPECT_TRUE(b.write("b"));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(a.leftOut(), 999u);
    clock->advance(seconds(0.999));
    EXPECT_FALSE(a.write("a late"));
    clock->advance(seconds(0.001));
    EXPECT_TRUE(a.write("a next"));
    EXPECT_EQ(a.leftOut(), 0u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[Velotra] a 0", "[Velotra] b",
                                                      "[Velotra] a next (1000 more like it not logged)"}));
}
