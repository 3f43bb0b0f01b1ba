// The presenter against a recording view and a fake interactor: the journal
// shows every interactor and view call in order, and the fake keeps the
// callbacks and signals so each test settles them.

#include <velotra/native/Ad/VLTNativeAdPresenter.h>

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/VLTUserPreference.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/Services/Reachability.h>
#include <velotra/platform/UI/View.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/NativeAdTestSupport.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;

namespace {

using velotra::testing::FakeNativeAdInteractor;
using Journal = std::vector<std::string>;

// Writes an optional URL for the journal as its absolute string, or "nil" when it is absent. A
// missing media URL or thumbnail then shows up in the expectations.
std::string text(const std::optional<URL>& url) { return url ? url->absoluteString() : "nil"; }

// Stands in for the native ad view. Each protocol call appends one line, "tag.what" plus the ad
// id, to the journal the fake interactor also writes to, so one vector records the order of every
// interactor and view call.
class RecordingView : public View, public VLTNativeAdViewProtocol {
public:
    explicit RecordingView(Journal& journal) : journal_(journal) {}
    void renderImageMedia(const std::optional<URL>& url) override { note("image " + text(url)); }
    void renderVideoMedia(const std::optional<URL>& url, bool autoPlay, const std::optional<URL>& thumbnail,
                          double from, bool mute) override {
        // The start second is cut to an int, so 12.0 reads "from=12". The flags print through
        // to_string as 0 or 1, for example "auto=1 mute=0".
        note("video " + text(url) + " auto=" + std::to_string(autoPlay) + " thumb=" + text(thumbnail) +
             " from=" + std::to_string(static_cast<int>(from)) + " mute=" + std::to_string(mute));
    }
    void renderVideoMediaAtVastTag(const std::optional<std::string>& tag, bool autoPlay,
                                   const std::optional<URL>&, double, bool) override {
        // Only the tag and the autoplay flag are journaled. The thumbnail, start second and mute
        // flag of a VAST render are left out.
        note("vast " + tag.value_or("nil") + " auto=" + std::to_string(autoPlay));
    }
    void switchToFullscreen() override { note("fullscreen"); }
    void handleImpression(const std::shared_ptr<VLTAd>& ad) override { note("impression", ad); }
    void handleClick(const std::shared_ptr<VLTAd>& ad) override { note("click", ad); }
    void handleVideoPlayFinish(const std::shared_ptr<VLTAd>& ad) override { note("finish", ad); }
    void handleRewardSuccess(const std::shared_ptr<VLTAd>& ad) override { note("success", ad); }
    void handleRewardStart(const std::shared_ptr<VLTAd>& ad) override { note("start", ad); }
    void handleRewardFailure(const std::shared_ptr<VLTAd>& ad, VLTRewardResult r) override {
        note("failure " + std::to_string(r), ad);
    }
    void handleParticipation(const std::shared_ptr<VLTAd>& ad) override { note("participation", ad); }
    void handleLandingPageOpen(const std::shared_ptr<VLTAd>& ad) override { note("landing", ad); }

    // Starts every line this view writes. Tests with several views give each its own tag, so the
    // journal shows which view got which call.
    std::string tag = "view";

private:
    void note(const std::string& what, const std::shared_ptr<VLTAd>& ad = nullptr) {
        // The ad id follows after a space, or "-" when the ad has none. Calls without an ad add
        // nothing, as in "view.fullscreen".
        journal_.push_back(tag + "." + what + (ad ? " " + ad->Id().value_or("-") : ""));
    }
    Journal& journal_;
};

// Builds an ad from id, a cpc revenue type and the creative, then merges extra over them with
// update. A "revenue_type" in extra replaces cpc. The default id "7" is why the expected lines end
// in " 7".
std::shared_ptr<VLTAd> makeAd(Json creative, Json extra = Json::object(), const char* id = "7") {
    Json d = {{"id", id}, {"revenue_type", "cpc"}, {"creative", std::move(creative)}};
    d.update(extra);
    return std::make_shared<VLTAd>(d, "unit", Clock::WallTime{});
}

// A single landed event carrying a receivable reward of 5. Set under "events", it gives clicks a
// landing reward. In the click table a cpc ad with it starts no transition check, while a cpi ad
// still starts its conversion check.
const Json kLandedEvent = Json::array({{{"event_type", "landed"}, {"reward", {{"amount", 5}, {"status", "receivable"}}}}});

struct PresenterTest : ::testing::Test {
    // A fresh fake device is installed before any presenter reads reachability, so each test sets
    // the network itself.
    void SetUp() override { device = velotra::testing::installFakeDevice(); }
    // The fake keeps callbacks that can hold presenters alive. Releasing them after each test lets
    // go of whatever pending work is still unanswered.
    void TearDown() override { interactor->release(); }

    // Every presenter uses the fixture's interactor, so one fake sees all their calls. The view is
    // the fixture's default unless a tagged view is passed.
    std::shared_ptr<VLTNativeAdPresenter> present(const std::shared_ptr<VLTAd>& ad,
                                                  const std::shared_ptr<RecordingView>& on = nullptr) {
        auto presenter = VLTNativeAdPresenter::create(ad, on ? on : view, interactor);
        return presenter;
    }

    velotra::testing::FakeDevice device;
    Journal journal;
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>(journal);
    // Writes into the same journal as the view, so one expectation covers both sides in order.
    std::shared_ptr<FakeNativeAdInteractor> interactor = std::make_shared<FakeNativeAdInteractor>(journal);
};

}  // namespace

// Each row gives the creative type, store link, revenue type and events, and the whole call list
// of one click. A plain NATIVE cpc click records, reports, opens the click URL with callbacks,
// then checks the transition. With cpi the conversion check replaces the transition check. With a
// store link the click URL only gets a click-state request and the store opens instead. VIDEO and
// VAST fetch metadata only.
TEST_F(PresenterTest, AClickRoutesByCreativeStoreLinkAndRewardKind) {
    struct Case {
        const char* type;
        bool storeLink;
        const char* revenue;
        bool events;
        Journal expected;
    };
    const Case cases[] = {
        {"NATIVE", false, "cpc", false,
         {"recordClick", "view.click 7", "open https://shop.example/c?id=7 +callbacks", "transition"}},
        {"NATIVE", false, "cpi", false,
         {"recordClick", "view.click 7", "open https://shop.example/c?id=7 +callbacks", "conversion https://conv.example/7"}},
        {"NATIVE", false, "cpc", true, {"recordClick", "view.click 7", "open https://shop.example/c?id=7 +callbacks"}},
        {"NATIVE", true, "cpc", false,
         {"recordClick", "view.click 7", "clickState https://shop.example/c?id=7", "store https://apps.example/id42",
          "transition"}},
        {"NATIVE", true, "cpi", true,
         {"recordClick", "view.click 7", "clickState https://shop.example/c?id=7", "store https://apps.example/id42",
          "conversion https://conv.example/7"}},
        {"VIDEO", false, "cpc", false, {"recordClick", "view.click 7", "metadata"}},
        {"VIDEO", true, "cpi", false, {"recordClick", "view.click 7", "metadata"}},
        {"VAST", true, "cpc", true, {"recordClick", "view.click 7", "metadata"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.storeLink ? " store " : " ") + c.revenue + (c.events ? " events" : ""));
        // Cleared for each row, so the expectation starts with that row's own click.
        journal.clear();
        // Every row has a conversion URL, but it shows up only in the cpi rows, as the conversion
        // check's argument.
        Json extra = {{"revenue_type", c.revenue}, {"conversion_check_url", "https://conv.example/7"}};
        if (c.storeLink) extra["sk_store_product_url"] = "https://apps.example/id42";
        if (c.events) extra["events"] = kLandedEvent;
        auto ad = makeAd({{"type", c.type}}, extra);
        // Set on the ad's creative after the ad is built; the presenter made next reads it from
        // there.
        ad->creative()->setEncodedClickUrl("https://shop.example/c?id=7");
        present(ad)->clicked();
        EXPECT_EQ(journal, c.expected);
    }
}

// A click whose URL is missing or no URL is still recorded and reported, but
// opens nothing, sends no click-state GET and starts no check.
TEST_F(PresenterTest, AClickWithoutAUsableClickUrlOnlyReports) {
    // Three unusable click URLs: none at all, an empty string, and text that does not parse as a
    // URL. Each is tried with and without a store link, and all six rows expect only the record
    // and the report.
    const std::optional<std::string> urls[] = {std::nullopt, "", "not a url at all"};
    for (bool store : {false, true}) {
        for (const auto& url : urls) {
            SCOPED_TRACE(url.value_or("nil") + (store ? " store" : ""));
            journal.clear();
            Json extra = {{"revenue_type", "cpi"}, {"conversion_check_url", "https://conv.example/7"}};
            if (store) extra["sk_store_product_url"] = "https://apps.example/id42";
            auto ad = makeAd({{"type", "NATIVE"}}, extra);
            ad->creative()->setEncodedClickUrl(url);
            present(ad)->clicked();
            EXPECT_EQ(journal, (Journal{"recordClick", "view.click 7"}));
        }
    }
}

// The first click finds no metadata, so it fetches it. The fullscreen switch comes only when the
// fetch's callback runs, and here it runs with an error, so the switch does not wait for success.
// Once metadata is set, the fullscreen button reports a click and switches at once, with no fetch
// and no recordClick line.
TEST_F(PresenterTest, AVideoClickSwitchesAtOnceWhenTheMetadataIsThereAndAfterAnyFetchOtherwise) {
    auto ad = makeAd({{"type", "VIDEO"}});
    auto presenter = present(ad);
    presenter->clicked();
    ASSERT_TRUE(interactor->metadataDone);
    interactor->metadataDone(nullptr, VLTError(1));
    EXPECT_EQ(journal, (Journal{"recordClick", "view.click 7", "metadata", "view.fullscreen"}));

    journal.clear();
    ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(Json::object()));
    presenter->fullscreenButtonTapped();
    EXPECT_EQ(journal, (Journal{"view.click 7", "view.fullscreen"}));
}

// Each row gives a preference, the creative's autoplay value, the network and the expected answer.
// A pause makes the answer no whatever the row says. The next play restores the row's answer, so a
// pause overrides the rest only until the user plays again.
TEST_F(PresenterTest, AutoplayFollowsPauseThenPreferenceThenCreativeOnTheNetwork) {
    struct Case {
        VLTAutoPlayType preference;
        int creative;
        bool wifi;
        bool expected;
    };
    const Case cases[] = {
        {0, 2, false, true},  {0, 3, true, true},   {0, 3, false, false}, {0, 1, true, false},
        {0, 0, true, false},  {1, 2, true, false},  {1, 3, true, false},  {2, 0, false, true},
        {2, 1, false, true},  {3, 0, true, true},   {3, 2, false, false}, {3, 2, true, true},
        {4, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.preference) + "/" + std::to_string(c.creative) + (c.wifi ? " wifi" : " cell"));
        Velotra::setUserPreference(std::make_shared<VLTUserPreference>(c.preference));
        // Wi-Fi is Reachable alone; cellular adds IsWWAN to it.
        velotra::testing::ReachabilityTestAccess::setFlags(
            *device.reachability,
            c.wifi ? ReachabilityFlag::Reachable : ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
        auto ad = makeAd({{"type", "VIDEO"}, {"autoplay", c.creative}});
        auto presenter = present(ad);
        EXPECT_EQ(presenter->shouldAutoPlayVideo(), c.expected);
        presenter->pauseButtonTapped();
        EXPECT_FALSE(presenter->shouldAutoPlayVideo()) << "stopped by the user";
        presenter->playButtonTapped();
        EXPECT_EQ(presenter->shouldAutoPlayVideo(), c.expected);
    }
}

// The first render starts at 0 and muted. A pause at 12 records "playtime 12". After unmuting and
// setting the playtime to 12, a second render resumes from=12 with mute=0. A NATIVE ad renders its
// image, a VAST ad its tag with auto=0, and a BANNER renders nothing at all.
TEST_F(PresenterTest, MediaFollowsTheCreativeAndResumesWhereTheVideoStopped) {
    auto video = makeAd({{"type", "VIDEO"},
                         {"autoplay", 2},
                         {"streaming_video_url", "https://cdn.example/v.mp4"},
                         {"overlay_image_url", "https://cdn.example/o.png"}});
    auto presenter = present(video);
    presenter->mediaViewPrepared();
    presenter->videoPaused(12);
    presenter->unmuteButtonTapped();
    video->setPlaytime(12);
    presenter->mediaViewPrepared();
    present(makeAd({{"type", "NATIVE"}, {"image_url", "https://cdn.example/i.png"}}))->mediaViewPrepared();
    present(makeAd({{"type", "VAST"}, {"vast_tag", "<VAST/>"}}))->mediaViewPrepared();
    present(makeAd({{"type", "BANNER"}}))->mediaViewPrepared();
    EXPECT_EQ(journal, (Journal{
                           "view.video https://cdn.example/v.mp4 auto=1 thumb=https://cdn.example/o.png from=0 mute=1",
                           "playtime 12",
                           "view.video https://cdn.example/v.mp4 auto=1 thumb=https://cdn.example/o.png from=12 mute=0",
                           "view.image https://cdn.example/i.png",
                           "view.vast <VAST/> auto=0",
                       }));
}

// Each row answers one reward request and checks what reaches the view and how many participation
// notices go out. Both roads begin with view.start. On the video road results 0 and 1 post a
// notice and 4 and 9 do not. On the landing road only success posts one.
TEST_F(PresenterTest, RewardResultsReachTheViewAndTheNoticeAsTheirRoadSays) {
    struct Case {
        bool landing;  // the landing reward of a click, else a video's reward request
        VLTRewardResult result;
        Journal expected;
        bool notice;
    };
    const Case cases[] = {
        {false, 0, {"view.start 7", "view.success 7"}, true},
        {false, 1, {"view.start 7", "view.failure 1 7"}, true},
        {false, 4, {"view.start 7", "view.failure 4 7"}, false},
        {false, 9, {"view.start 7", "view.failure 9 7"}, false},
        {true, 0, {"view.start 7", "view.success 7"}, true},
        {true, 1, {"view.start 7", "view.failure 1 7"}, false},
        {true, 3, {"view.start 7", "view.failure 3 7"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.landing ? "landing " : "video ") + std::to_string(c.result));
        int notices = 0;
        // Counts the participation notices posted while this row runs.
        auto observer = NotificationCenter::defaultCenter().addObserver(kVLTAdParticipatedNotification,
                                                                         [&](const Notification&) { ++notices; });
        auto ad = makeAd({{"type", c.landing ? "NATIVE" : "VIDEO"}}, {{"events", kLandedEvent}});
        ad->creative()->setEncodedClickUrl("https://shop.example/c");
        auto presenter = present(ad);
        if (c.landing) {
            presenter->clicked();
            journal.clear();
            // The click sets up a landing reward. The fake's stored start and done callbacks are
            // then run by hand after the journal is cleared, so only the answer's effects are
            // recorded.
            interactor->landingStart();
            interactor->landingDone(c.result);
        } else {
            // Passing the minimum play time at 15 seconds sends the video's reward request, which
            // the fake keeps unanswered.
            presenter->videoPassedMinimumPlayTime(15);
            journal.clear();
            interactor->rewardStart();
            interactor->rewardDone(c.result);
        }
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(notices, c.notice ? 1 : 0);
        interactor->release();  // the answered request lets its presenter go
    }
}

// Each row settles the check a click started. A transition of 0 becomes a reward request; 2 and 3
// reach the view as failures with that same code; 1 and an error both arrive as failure 9. A cpi
// conversion of 0 reports participation, and a conversion error fails with 9.
TEST_F(PresenterTest, LandingChecksTurnIntoRewardRequestsOrFailures) {
    struct Case {
        const char* revenue;
        std::function<void(FakeNativeAdInteractor&)> settle;
        Journal expected;
    };
    const Case cases[] = {
        {"cpc", [](FakeNativeAdInteractor& i) { i.transition.sendValue(0); }, {"reward"}},
        {"cpc", [](FakeNativeAdInteractor& i) { i.transition.sendValue(2); }, {"view.failure 2 7"}},
        {"cpc", [](FakeNativeAdInteractor& i) { i.transition.sendValue(3); }, {"view.failure 3 7"}},
        {"cpc", [](FakeNativeAdInteractor& i) { i.transition.sendValue(1); }, {"view.failure 9 7"}},
        {"cpc", [](FakeNativeAdInteractor& i) { i.transition.fail(Error("x", 1, "")); }, {"view.failure 9 7"}},
        {"cpi", [](FakeNativeAdInteractor& i) { i.conversion.sendValue(0); }, {"view.participation 7"}},
        {"cpi", [](FakeNativeAdInteractor& i) { i.conversion.fail(Error("x", 1, "")); }, {"view.failure 9 7"}},
    };
    for (const auto& c : cases) {
        // Fresh signals for each row, so a signal settled in an earlier row is never used again.
        interactor->transition = {};
        interactor->conversion = {};
        auto ad = makeAd({{"type", "NATIVE"}}, {{"revenue_type", c.revenue}});
        ad->creative()->setEncodedClickUrl("https://shop.example/c");
        present(ad)->clicked();  // the pending check alone keeps the presenter
        journal.clear();
        c.settle(*interactor);
        EXPECT_EQ(journal, c.expected);
        // Only the cpi row that reports participation leaves the ad rewarded. The cpc "reward" row
        // only sends a request, which nobody answers here.
        EXPECT_EQ(ad->isRewarded(), std::string(c.revenue) == "cpi" && c.expected[0] == "view.participation 7");
        interactor->release();  // a reward request made by the check holds its presenter until it answers
    }
}

// Views of ad objects with one id stay in step; the presenter that posted the
// notice is not told again, but another view of the very same ad object is.
TEST_F(PresenterTest, ParticipationReachesEveryOtherPresenterOfTheSameAd) {
    // first and twin are separate ad objects sharing id 7, and stranger has id 8. Each presenter
    // below gets its own tagged view so the journal tells them apart.
    auto first = makeAd({{"type", "VIDEO"}});
    auto twin = makeAd({{"type", "VIDEO"}});
    auto stranger = makeAd({{"type", "VIDEO"}}, Json::object(), "8");
    auto views = std::vector<std::shared_ptr<RecordingView>>();
    for (const char* tag : {"posting", "sameObject", "twin", "stranger"}) {
        views.push_back(std::make_shared<RecordingView>(journal));
        views.back()->tag = tag;
    }
    auto posting = present(first, views[0]);
    auto sameObject = present(first, views[1]);
    auto twinPresenter = present(twin, views[2]);
    auto strangerPresenter = present(stranger, views[3]);

    // The request is made straight on the posting presenter and answered with 0. The posting view
    // gets success, while the other view of first and twin's view get participation. Stranger's
    // view hears nothing, and twin is marked rewarded as well.
    posting->requestReward();
    journal.clear();
    interactor->rewardDone(0);
    EXPECT_EQ(journal, (Journal{"posting.success 7", "sameObject.participation 7", "twin.participation 7"}));
    EXPECT_TRUE(twin->isRewarded());
    EXPECT_FALSE(stranger->isRewarded());
}

// Two impressions on one presenter and one more on a second presenter of the same ad give one
// recordImpression and one report. The once-only rule holds per ad, not per presenter.
TEST_F(PresenterTest, AnAdReportsOneImpressionWhateverTheViews) {
    auto ad = makeAd({{"type", "NATIVE"}});
    auto one = present(ad);
    one->impressed();
    one->impressed();
    present(ad)->impressed();
    EXPECT_EQ(journal, (Journal{"recordImpression", "view.impression 7"}));
}

// Learn more without a landing URL only reports a click. With the metadata's landingUrl it also
// opens that URL and reports the landing page. Finishing at 30 records playtime 30, reports the
// finish and leaves the ad's playtime at 0. Muting marks the ad muted and writes no journal line.
TEST_F(PresenterTest, VideoEventsRecordPlaytimeAndReportToTheView) {
    auto ad = makeAd({{"type", "VIDEO"}});
    auto presenter = present(ad);
    presenter->learnMoreButtonTapped();  // no landing URL yet: only the click
    ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(Json{{"landingUrl", "https://land.example/"}}));
    presenter->learnMoreButtonTapped();
    ad->setPlaytime(20);
    presenter->videoFinished(30);
    EXPECT_EQ(ad->playtime(), 0);
    presenter->videoWillPlaying();  // metadata present: nothing fetched
    presenter->muteButtonTapped();
    EXPECT_TRUE(ad->isVideoMuted());
    EXPECT_EQ(journal, (Journal{"view.click 7", "view.click 7", "open https://land.example/", "view.landing 7",
                                "playtime 30", "view.finish 7"}));
}
