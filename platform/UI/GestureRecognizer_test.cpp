/*
 * Tests how taps and pans travel through a window, card and title view tree to gesture
 * recognisers. Each test builds a Tree, attaches recognisers and drives the window with tap or
 * beginPan, movePan and endPan in window coordinates. It then checks what the targets recorded and
 * the recognisers' states. Gate and DownwardOnly are delegates that decide who receives a touch,
 * who recognises together with whom and who may begin. Their fields are flipped between steps so
 * that one tree serves several cases.
 */
#include <velotra/platform/UI/GestureRecognizer.h>

#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <gtest/gtest.h>

using namespace velotra::platform;

namespace {

// A delegate switched by its two fields: with refuseTouch set it declines every touch, and it
// answers simultaneous for every pair, so its recogniser either stays out or joins whichever
// recogniser takes the touch.
class Gate : public GestureRecognizerDelegate {
public:
    bool refuseTouch = false;
    bool simultaneous = false;
    std::optional<bool> shouldReceiveTouch(GestureRecognizer&, Point) override { return !refuseTouch; }
    std::optional<bool> shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
        return simultaneous;
    }
};

// The title sits at (10, 10) inside the card, which fills the window's top half, so window point
// (15, 15) is on the title and (100, 50) is on the card only; fired keeps the tap targets in the
// order they ran.
struct Tree {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 200, 200));
    std::shared_ptr<View> card = std::make_shared<View>(Rect::make(0, 0, 200, 100));
    std::shared_ptr<View> title = std::make_shared<View>(Rect::make(10, 10, 50, 20));
    std::vector<std::string> fired;
    std::shared_ptr<TapGestureRecognizer> cardTap =
        std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { fired.push_back("card"); });
    std::shared_ptr<TapGestureRecognizer> titleTap =
        std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { fired.push_back("title"); });

    Tree() {
        window->setHidden(false);
        window->addSubview(card);
        card->addSubview(title);
        card->addGestureRecognizer(cardTap);
        title->addGestureRecognizer(titleTap);
    }
    // Title point (25, 10) lands at window point (35, 20), which the title covers.
    bool tapTitle() { return window->tap(title->convertPointTo({25, 10}, window.get())); }
};

}  // namespace

TEST(GestureRecognizerTest, TheDeepestAcceptingTapRecognizerWinsAlone) {
    Tree t;
    EXPECT_TRUE(t.window->tap({15, 15}));
    EXPECT_EQ(t.fired, (std::vector<std::string>{"title"}));
    EXPECT_EQ(t.titleTap->state(), GestureState::Ended);
    // (15, 15) minus the title's origin (10, 10) gives (5, 5); a null view gives window
    // coordinates.
    EXPECT_EQ(t.titleTap->locationInView(t.title.get()), (Point{5, 5}));
    EXPECT_EQ(t.titleTap->locationInView(nullptr), (Point{15, 15}));

    t.fired.clear();
    EXPECT_TRUE(t.window->tap({100, 50}));  // outside the title: the card's
    EXPECT_EQ(t.fired, (std::vector<std::string>{"card"}));

    // A refusing delegate passes the tap up; so does a disabled recogniser.
    auto gate = std::make_shared<Gate>();
    gate->refuseTouch = true;
    t.titleTap->setDelegate(gate);
    t.fired.clear();
    // The tap still lands on the title view, but the card's recogniser is now the nearest one that
    // accepts it.
    EXPECT_TRUE(t.tapTitle());
    EXPECT_EQ(t.fired, (std::vector<std::string>{"card"}));
    gate->refuseTouch = false;
    t.titleTap->setEnabled(false);
    t.fired.clear();
    EXPECT_TRUE(t.tapTitle());
    EXPECT_EQ(t.fired, (std::vector<std::string>{"card"}));

    // Simultaneous recognition lets the ancestor fire too.
    t.titleTap->setEnabled(true);
    gate->simultaneous = true;
    t.fired.clear();
    t.tapTitle();
    // The deeper recogniser fires first, then the ancestor it may recognise with.
    EXPECT_EQ(t.fired, (std::vector<std::string>{"title", "card"}));

    // A view that does not take touches lets them fall to its parent's recogniser.
    t.title->setUserInteractionEnabled(false);
    t.fired.clear();
    t.window->tap({15, 15});
    EXPECT_EQ(t.fired, (std::vector<std::string>{"card"}));
    // Nothing there: nothing fires.
    t.fired.clear();
    // (100, 150) lies below the card's 100-point height, and no recogniser is attached to the
    // window itself, so tap reports false.
    EXPECT_FALSE(t.window->tap({100, 150}));
    EXPECT_TRUE(t.fired.empty());
}

TEST(GestureRecognizerTest, APanReportsItsStatesLocationsAndTranslation) {
    Tree t;
    std::vector<std::pair<GestureState, Point>> seen;
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addTarget([&](GestureRecognizer& r) {
        auto& p = static_cast<PanGestureRecognizer&>(r);
        seen.emplace_back(p.state(), p.translationInView(t.card.get()));
    });
    t.card->addGestureRecognizer(pan);
    ASSERT_TRUE(t.window->beginPan({50, 20}));  // on the title: its superview's pan may take it
    EXPECT_TRUE(seen.empty()) << "nothing begins before the touch moves";
    EXPECT_TRUE(t.window->movePan({50, 60}));
    t.window->movePan({50, 80});
    t.window->endPan({50, 90}, {0, 800});
    // Translation is measured from the touch-down point (50, 20): (50, 60) gives (0, 40), (50, 80)
    // gives (0, 60) and the lift at (50, 90) gives (0, 70); the velocity is endPan's second
    // argument.
    EXPECT_EQ(seen, (std::vector<std::pair<GestureState, Point>>{
                        {GestureState::Began, {0, 40}}, {GestureState::Changed, {0, 60}}, {GestureState::Ended, {0, 70}}}));
    EXPECT_EQ(pan->velocityInView(t.card.get()), (Point{0, 800}));
    EXPECT_EQ(pan->locationInView(t.card.get()), (Point{50, 90}));

    // A touch that lifts where it went down is no pan.
    seen.clear();
    ASSERT_TRUE(t.window->beginPan({50, 20}));
    t.window->endPan({50, 20}, {});
    EXPECT_TRUE(seen.empty());

    auto gate = std::make_shared<Gate>();
    gate->refuseTouch = true;
    pan->setDelegate(gate);
    // (0, 0) is on the card, outside the title, so only the card's pan is offered the touch; its
    // delegate refuses, beginPan returns false, and after the lift the pan is Failed.
    EXPECT_FALSE(t.window->beginPan({0, 0}));
    t.window->endPan({0, 10}, {});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(pan->state(), GestureState::Failed);
}

// A pan goes to the recogniser that takes it and to every other one up the
// chain that may recognise together with it, each hearing every step.
TEST(GestureRecognizerTest, APanAlsoReachesTheRecognisersThatRecogniseSimultaneously) {
    Tree t;
    std::vector<std::string> seen;
    const auto recorder = [&](const char* name) {
        return [&seen, name](GestureRecognizer& r) {
            const char* state = r.state() == GestureState::Began     ? "began"
                                : r.state() == GestureState::Changed ? "changed"
                                : r.state() == GestureState::Ended   ? "ended"
                                                                     : "cancelled";
            seen.push_back(std::string(name) + " " + state);
        };
    };
    auto titlePan = std::make_shared<PanGestureRecognizer>(recorder("title"));  // takes it: no delegate
    auto cardPan = std::make_shared<PanGestureRecognizer>(recorder("card"));
    auto windowPan = std::make_shared<PanGestureRecognizer>(recorder("window"));  // never answers
    auto cardGate = std::make_shared<Gate>();
    cardGate->simultaneous = true;
    cardPan->setDelegate(cardGate);
    t.title->addGestureRecognizer(titlePan);
    t.card->addGestureRecognizer(cardPan);
    t.window->addGestureRecognizer(windowPan);

    // The title's pan takes the touch and the card's delegate allows recognising together; the
    // window's pan has no delegate and nobody answers yes for it, so it stays Possible.
    ASSERT_TRUE(t.window->beginPan({15, 15}));
    t.window->movePan({15, 60});
    t.window->movePan({15, 90});
    t.window->endPan({15, 120}, {0, 900});
    EXPECT_EQ(seen, (std::vector<std::string>{"title began", "card began", "title changed", "card changed",
                                              "title ended", "card ended"}));
    // From the touch-down at (15, 15) to the lift at (15, 120) is (0, 105).
    EXPECT_EQ(cardPan->translationInView(t.card.get()), (Point{0, 105}));
    EXPECT_EQ(cardPan->velocityInView(t.card.get()), (Point{0, 900}));
    EXPECT_EQ(windowPan->state(), GestureState::Possible);

    // The taker's own answer counts as well; a new pan cancels both.
    cardPan->setDelegate({});
    // The taker's delegate now answers yes for every pair, so the window's pan joins as well.
    titlePan->setDelegate(cardGate);
    seen.clear();
    ASSERT_TRUE(t.window->beginPan({15, 15}));
    t.window->movePan({15, 20});
    ASSERT_TRUE(t.window->beginPan({100, 50}));  // outside the title: the card's alone
    // The card's pan begins and ends at the lift alone, because the lift is 10 points from where
    // the touch went down.
    t.window->endPan({100, 60}, {});
    EXPECT_EQ(seen, (std::vector<std::string>{"title began", "card began", "window began", "title cancelled",
                                              "card cancelled", "window cancelled", "card began", "card ended"}));

    // One that refuses the touch, or is switched off, stays out.
    titlePan->setDelegate({});
    cardPan->setDelegate(cardGate);
    cardGate->refuseTouch = true;
    seen.clear();
    // The card's delegate refuses the touch, so the title's pan runs alone; the next round does
    // the same with the card's pan switched off instead.
    ASSERT_TRUE(t.window->beginPan({15, 15}));
    t.window->endPan({15, 25}, {});
    cardGate->refuseTouch = false;
    cardPan->setEnabled(false);
    ASSERT_TRUE(t.window->beginPan({15, 15}));
    t.window->endPan({15, 25}, {});
    EXPECT_EQ(seen, (std::vector<std::string>{"title began", "title ended", "title began", "title ended"}));
}

// Who takes a pan is decided at its first movement: a recogniser whose
// delegate refuses to begin in that direction leaves it to the next one up.
TEST(GestureRecognizerTest, TheFirstMovementsDirectionDecidesWhoTakesAPan) {
    // Lets a pan begin only when its translation so far, read in window coordinates through a null
    // view, counts as mostly downward.
    struct DownwardOnly : GestureRecognizerDelegate {
        std::optional<bool> shouldBegin(GestureRecognizer& r) override {
            return PanGestureRecognizer::isMostlyDownward(static_cast<PanGestureRecognizer&>(r).translationInView(nullptr));
        }
    };
    Tree t;
    auto titlePan = std::make_shared<PanGestureRecognizer>();
    auto cardPan = std::make_shared<PanGestureRecognizer>();
    auto downward = std::make_shared<DownwardOnly>();
    titlePan->setDelegate(downward);
    t.title->addGestureRecognizer(titlePan);
    t.card->addGestureRecognizer(cardPan);
    struct Case {
        Point firstStep;
        bool titleTakes;
    };
    // Going by the expectations, (0, 30) and (10, 30) count as downward; (30, 30), (-30, 10) and
    // (5, -30) do not, so the card's pan takes those.
    const Case cases[] = {{{0, 30}, true}, {{10, 30}, true}, {{30, 30}, false}, {{-30, 10}, false}, {{5, -30}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first step (" << c.firstStep.x << ", " << c.firstStep.y << ")");
        ASSERT_TRUE(t.window->beginPan({15, 15}));
        ASSERT_TRUE(t.window->movePan({15 + c.firstStep.x, 15 + c.firstStep.y}));
        t.window->movePan({15, 15});  // where it goes afterwards changes nothing
        // The taker begins on the first step and is Changed after the second; a title pan that was
        // refused is Failed, and the card's pan stays Possible while the title holds the touch.
        EXPECT_EQ(titlePan->state(), c.titleTakes ? GestureState::Changed : GestureState::Failed);
        EXPECT_EQ(cardPan->state(), c.titleTakes ? GestureState::Possible : GestureState::Changed);
        t.window->endPan({15, 15}, {});
    }
}
