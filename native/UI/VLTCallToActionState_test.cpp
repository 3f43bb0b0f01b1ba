// The one choice of a call-to-action's reward state, for every card.

#include <velotra/native/UI/VLTCallToActionState.h>

#include <velotra/core/Models/VLTAd.h>

#include <gtest/gtest.h>

#include <memory>

using namespace velotra;
// Each case starts from an ad with an id and a native creative, merges its own fields over that,
// optionally marks it clicked and rewarded, and expects one state; the name is printed when a case
// fails.
TEST(VLTCallToActionStateTest, TheFirstStateThatHoldsWins) {
    using State = VLTCallToActionState;
    // With these fields a click alone yields Verifying, while the landing reward gives Rewarded
    // even after a click, as the cases below expect.
    const Json action = {{"revenue_type", "cpi"}, {"action_reward", 50}};
    const Json landing = {{"landing_reward", 12.9}};
    struct Case {
        const char* name;
        Json fields;
        bool clicked, rewarded;
        State state;
    } cases[] = {
        {"nothing to pay", Json::object(), false, false, State::NonRewarded},
        {"a reward available", landing, false, false, State::Rewarded},
        {"a clicked action ad with its reward still available", action, true, false, State::Verifying},
        {"a clicked ad of another revenue type", landing, true, false, State::Rewarded},
        {"participated", action, true, true, State::Participated},
        {"participated with a total reward of 0 falls through", Json::object(), false, true, State::NonRewarded},
    };
    for (const auto& c : cases) {
        Json d = {{"id", 1}, {"creative", {{"type", "NATIVE"}, {"call_to_action", "Install"}}}};
        // The case's keys are merged over the base object, so an empty object leaves the ad with
        // no reward at all.
        d.update(c.fields);
        auto ad = std::make_shared<VLTAd>(d, "unit", velotra::platform::Clock::WallTime{});
        if (c.clicked) ad->setAsClicked();
        // setAsRewarded is what the participated cases use to make the ad count as participated.
        if (c.rewarded) ad->setAsRewarded();
        EXPECT_EQ(VLTCallToActionStateForAd(*ad), c.state) << c.name;
    }
}
