#include <velotra/platform/UI/Visibility.h>

#include <velotra/platform/UI/AlertController.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace velotra::platform;

namespace {

// MARK: The rule

// A 100 x 100 view at (0, 0) of a 375 x 812 window, all gates open.
SeenFacts openFacts() {
    SeenFacts facts;
    facts.shown = true;
    facts.windowShown = true;
    facts.area = Rect::make(0, 0, 100, 100);
    facts.clips = {Rect::make(0, 0, 375, 812)};
    return facts;
}

TEST(SeenShareRule, Table) {
    struct Case {
        std::string name;
        void (*change)(SeenFacts&);
        double share;
    };
    const std::vector<Case> cases = {
        {"all open", [](SeenFacts&) {}, 1.0},
        {"the view or an ancestor hidden or transparent", [](SeenFacts& f) { f.shown = false; }, 0},
        {"the window not shown", [](SeenFacts& f) { f.windowShown = false; }, 0},
        {"a controller presented over", [](SeenFacts& f) { f.presentedOver = true; }, 0},
        {"the application inactive", [](SeenFacts& f) { f.applicationState = ApplicationState::Inactive; }, 0},
        {"the application in the background", [](SeenFacts& f) { f.applicationState = ApplicationState::Background; },
         0},
        {"no area", [](SeenFacts& f) { f.area = Rect::make(10, 10, 0, 50); }, 0},
        {"drawn at a quarter of its own area", [](SeenFacts& f) { f.ownArea = 40000; }, 0.25},
        {"drawn larger than its own area, half past the edge",
         [](SeenFacts& f) {
             f.area = Rect::make(-100, 0, 200, 100);
             f.ownArea = 2500;
         },
         0.5},
        {"half past the window's edge", [](SeenFacts& f) { f.area = Rect::make(-50, 0, 100, 100); }, 0.5},
        // A 375 x 250 view in a 150 x 90 clipping container: 14 % showing.
        {"clipped by a container",
         [](SeenFacts& f) {
             f.area = Rect::make(0, 0, 375, 250);
             f.clips.push_back(Rect::make(0, 0, 150, 90));
         },
         150.0 * 90 / (375 * 250)},
        {"every clip cuts (two containers, crossed)",
         [](SeenFacts& f) {
             f.clips.push_back(Rect::make(0, 0, 60, 100));
             f.clips.push_back(Rect::make(0, 50, 100, 100));
         },
         0.3},
        {"clips that do not meet", [](SeenFacts& f) { f.clips.push_back(Rect::make(200, 200, 10, 10)); }, 0},
        {"covered whole", [](SeenFacts& f) { f.covers = {Rect::make(-10, -10, 500, 500)}; }, 0},
        {"covered in part", [](SeenFacts& f) { f.covers = {Rect::make(0, 0, 100, 25)}; }, 0.75},
        {"overlapping covers counted once",
         [](SeenFacts& f) { f.covers = {Rect::make(0, 0, 50, 50), Rect::make(25, 25, 50, 50)}; },
         1 - (2500.0 + 2500 - 625) / 10000},
        {"covers that together cover it all",
         [](SeenFacts& f) { f.covers = {Rect::make(0, 0, 50, 100), Rect::make(50, 0, 50, 100)}; }, 0},
        {"a cover outside the clipped part takes nothing",
         [](SeenFacts& f) {
             f.clips.push_back(Rect::make(0, 0, 50, 100));
             f.covers = {Rect::make(50, 0, 50, 100)};
         },
         0.5},
        {"a window above", [](SeenFacts& f) { f.windowsAbove = {Rect::make(0, 0, 375, 812)}; }, 0},
        {"a small window above", [](SeenFacts& f) { f.windowsAbove = {Rect::make(0, 50, 375, 50)}; }, 0.5},
    };
    for (const auto& c : cases) {
        SeenFacts facts = openFacts();
        c.change(facts);
        EXPECT_NEAR(seenShare(facts), c.share, 1e-9) << c.name;
    }
}

// MARK: Reading the tree

struct SeenTest : ::testing::Test, velotra::testing::ScreenHarness {
    std::shared_ptr<View> add(const std::shared_ptr<View>& parent, Rect frame) {
        auto view = std::make_shared<View>(frame);
        parent->addSubview(view);
        return view;
    }
    std::shared_ptr<View> page() { return root->view(); }
};

TEST_F(SeenTest, ShownViewInTheKeyWindowIsSeenWhole) {
    auto ad = add(page(), Rect::make(20, 100, 300, 200));
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    EXPECT_TRUE(canBeSeen(*ad, 1.0));
    EXPECT_FALSE(canBeSeen(*ad, std::nan("")));
}

TEST_F(SeenTest, HiddenOrTransparentAncestorsAndWindowsAreNotSeen) {
    auto panel = add(page(), Rect::make(0, 0, 375, 400));
    auto ad = add(panel, Rect::make(20, 100, 300, 200));
    panel->setHidden(true);
    EXPECT_EQ(seenShare(*ad), 0);
    panel->setHidden(false);
    panel->setAlpha(0.01);
    EXPECT_EQ(seenShare(*ad), 0);
    panel->setAlpha(0.5);
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    // Alphas multiply: each fade is above the threshold, together they are not.
    panel->setAlpha(0.1);
    ad->setAlpha(0.05);
    EXPECT_EQ(seenShare(*ad), 0);
    panel->setAlpha(1);
    window->setAlpha(0.1);
    EXPECT_EQ(seenShare(*ad), 0);
    ad->setAlpha(1);
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    window->setAlpha(1);
    window->setHidden(true);
    EXPECT_EQ(seenShare(*ad), 0);
    window->setHidden(false);
    auto loose = std::make_shared<View>(Rect::make(0, 0, 10, 10));
    EXPECT_EQ(seenShare(*loose), 0);  // in no window
}

// A 375 x 250 ad in a 150 x 90 clipping container, itself inside a scrolled
// clipping page: every clipping ancestor cuts, and the bounds origin counts.
TEST_F(SeenTest, EveryClippingAncestorCuts) {
    auto container = add(page(), Rect::make(10, 10, 150, 90));
    container->setClipsToBounds(true);
    auto ad = add(container, Rect::make(0, 0, 375, 250));
    EXPECT_NEAR(seenShare(*ad), 150.0 * 90 / (375 * 250), 1e-9);
    EXPECT_FALSE(canBeSeen(*ad, 0.5));

    container->setClipsToBounds(false);
    auto scroller = add(page(), Rect::make(0, 300, 375, 200));
    scroller->setClipsToBounds(true);
    auto card = add(scroller, Rect::make(0, 150, 375, 100));
    EXPECT_NEAR(seenShare(*card), 0.5, 1e-9);
    scroller->setBounds(Rect::make(0, 100, 375, 200));  // scrolled down by 100
    EXPECT_NEAR(seenShare(*card), 1.0, 1e-9);
    scroller->setBounds(Rect::make(0, -50, 375, 200));
    EXPECT_NEAR(seenShare(*card), 0.0, 1e-9);
}

// The host's opaque picture over the ad is an image view: it takes no touches,
// so a hit test passes through it, but it paints (through its background, or
// the picture it shows). A clear container in front
// covers nothing; what it holds may.
TEST_F(SeenTest, ViewsInFrontThatPaintCoverWhateverTheyTakeTouches) {
    auto ad = add(page(), Rect::make(0, 100, 375, 200));
    auto picture = std::make_shared<ImageView>(Rect::make(0, 0, 375, 812));
    picture->setBackgroundColor(Color::rgba(0, 0, 0));
    page()->addSubview(picture);
    EXPECT_EQ(seenShare(*ad), 0);
    picture->setBackgroundColor(Color::rgba(0, 0, 0, 0));  // clear
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    picture->setImage(Image::filled(Color::rgba(0, 0, 0), Size{375, 812}));  // a picture paints
    EXPECT_EQ(seenShare(*ad), 0);
    picture->setImage(nullptr);
    picture->setBackgroundColor(std::nullopt);
    auto banner = add(picture, Rect::make(0, 100, 375, 50));
    banner->setBackgroundColor(Color::rgba(1, 1, 1));
    EXPECT_NEAR(seenShare(*ad), 0.75, 1e-9);
    picture->setHidden(true);
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    picture->setHidden(false);

    // What lies behind the ad, and the ad's own subviews, cover nothing.
    page()->sendSubviewToBack(picture);
    auto inside = add(ad, Rect::make(0, 0, 375, 200));
    inside->setBackgroundColor(Color::rgba(1, 0, 0));
    page()->setBackgroundColor(Color::rgba(1, 1, 1));
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);

    // The host's web page paints over its whole area, whatever its background.
    auto web = WebView::create(Rect::make(0, 0, 375, 200));
    page()->addSubview(web);
    EXPECT_NEAR(seenShare(*ad), 0.5, 1e-9);
    web->removeFromSuperview();

    // A painting view clipped away by its own container covers nothing.
    auto clipper = add(page(), Rect::make(0, 0, 10, 10));
    clipper->setClipsToBounds(true);
    add(clipper, Rect::make(0, 0, 375, 812))->setBackgroundColor(Color::rgba(0, 0, 0));
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
}

// A transform moves and scales what is drawn, about the view's centre,
// for the view and for everything in it: an ad moved out of the window, or
// shrunk to a speck, is not seen, and a cover moved away covers nothing.
TEST_F(SeenTest, TransformsMoveWhatIsDrawn) {
    struct Case {
        std::string name;
        AffineTransform ad;         // the ad's, a 375 x 200 view at (0, 100)
        AffineTransform container;  // the full-window container's it sits in
        double share;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, 1.0},
        {"moved out of the window", AffineTransform::translation(0, 2000), {}, 0},
        {"moved half out", AffineTransform::translation(187.5, 0), {}, 0.5},
        {"its container moved out", {}, AffineTransform::translation(-1000, 0), 0},
        {"scaled to nothing", AffineTransform::scale(0, 0), {}, 0},
        {"shrunk to a speck", AffineTransform::scale(0.001, 0.001), {}, 1e-6},
        {"shrunk to half its sides", AffineTransform::scale(0.5, 0.5), {}, 0.25},
        {"grown to twice its sides, half past the edges", AffineTransform::scale(2, 2), {}, 0.5},
        {"its container shrunk about the window's centre", {}, AffineTransform::scale(0.5, 0.5), 0.25},
        // A turned view is taken as drawn upright in its frame.
        {"turned a quarter", AffineTransform::rotation(std::acos(-1.0) / 2), {}, 1.0},
        {"turned a quarter and moved half out",
         AffineTransform::rotation(std::acos(-1.0) / 2).concat(AffineTransform::translation(187.5, 0)), {}, 0.5},
        {"turned and shrunk to half its sides",
         AffineTransform::rotation(0.3).concat(AffineTransform::scale(0.5, 0.5)), {}, 0.25},
    };
    for (const auto& c : cases) {
        auto container = add(page(), Rect::make(0, 0, 375, 812));
        auto ad = add(container, Rect::make(0, 100, 375, 200));
        ad->setTransform(c.ad);
        container->setTransform(c.container);
        EXPECT_NEAR(seenShare(*ad), c.share, 1e-9) << c.name;
        container->removeFromSuperview();
    }

    // A clipping container clips where it is drawn; a cover moved away uncovers.
    auto clipper = add(page(), Rect::make(0, 0, 375, 300));
    clipper->setClipsToBounds(true);
    auto ad = add(clipper, Rect::make(0, 100, 375, 200));
    auto cover = add(page(), Rect::make(0, 0, 375, 812));
    cover->setBackgroundColor(Color::rgba(0, 0, 0));
    EXPECT_EQ(seenShare(*ad), 0);
    cover->setTransform(AffineTransform::translation(0, 812));
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    ad->setTransform(AffineTransform::translation(0, 150));  // half below the clipper's edge
    EXPECT_NEAR(seenShare(*ad), 0.25, 1e-9);
    clipper->setTransform(AffineTransform::translation(0, 150));  // the clip goes with it
    EXPECT_NEAR(seenShare(*ad), 0.25, 1e-9);
    // A layer animation's model value counts as the view's own transform.
    ad->setTransform({});
    ad->layer()->setModelValue("transform.scale", 0);
    EXPECT_EQ(seenShare(*ad), 0);
}

TEST_F(SeenTest, AnyPresentationOverTheControllerThatShowsIt) {
    auto ad = add(page(), Rect::make(0, 100, 375, 200));
    for (auto style : {ModalPresentationStyle::Automatic, ModalPresentationStyle::PageSheet,
                       ModalPresentationStyle::FormSheet, ModalPresentationStyle::OverFullScreen,
                       ModalPresentationStyle::OverCurrentContext, ModalPresentationStyle::Custom}) {
        auto cover = std::make_shared<ViewController>();
        cover->setModalPresentationStyle(style);
        root->present(cover, false);
        EXPECT_EQ(seenShare(*ad), 0) << static_cast<int>(style) << " while being presented";
        settle();
        EXPECT_EQ(seenShare(*ad), 0) << static_cast<int>(style);
        // What the presented screen shows is seen.
        auto inCover = add(cover->view(), Rect::make(0, 100, 100, 100));
        EXPECT_GT(seenShare(*inCover), 0) << static_cast<int>(style);
        cover->dismiss(false);
        settle();
        EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0) << static_cast<int>(style);
    }
    auto alert = std::make_shared<AlertController>("Title", "Message");
    root->present(alert, false);
    settle();
    EXPECT_EQ(seenShare(*ad), 0);
}

// The window shown last is drawn in front, whichever is key: the key window
// takes input, and a host may show a window (a passcode screen) without
// making it key.
TEST_F(SeenTest, AWindowAboveCoversWhicheverIsKey) {
    auto ad = add(page(), Rect::make(0, 100, 375, 200));
    auto passcode = std::make_shared<Window>(Rect::make(0, 0, 375, 812));
    passcode->makeKeyAndVisible();
    EXPECT_EQ(seenShare(*ad), 0);
    // A small window above covers what it overlaps.
    passcode->setFrame(Rect::make(0, 100, 375, 100));
    EXPECT_NEAR(seenShare(*ad), 0.5, 1e-9);
    passcode->setFrame(Rect::make(0, 0, 375, 812));
    // The app's window made key again comes in front.
    window->makeKeyAndVisible();
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    // A window shown later is above though the app's window is still key;
    // hidden, it covers nothing.
    passcode->setHidden(true);
    passcode->setHidden(false);
    EXPECT_EQ(shownWindows().back(), passcode);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(seenShare(*ad), 0);
    passcode->setHidden(true);
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    passcode->makeKeyAndVisible();
    passcode->setHidden(true);
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
}

TEST_F(SeenTest, TheApplicationMustBeActiveAndIsReadAtTheQuestion) {
    auto ad = add(page(), Rect::make(0, 100, 375, 200));
    auto& application = *Application::shared();
    velotra::testing::ApplicationTestAccess::resignActive(application);
    EXPECT_EQ(seenShare(*ad), 0);
    velotra::testing::ApplicationTestAccess::becomeActive(application);
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
    enterBackground();
    EXPECT_EQ(seenShare(*ad), 0);
    enterForeground();
    EXPECT_DOUBLE_EQ(seenShare(*ad), 1.0);
}

// A view whose exact half sticks out of the window's bottom edge, at a
// position and size in fractions of a point, reads half and meets a minimum
// of half.
TEST_F(SeenTest, AViewExactlyAtTheBorderReadsTheBorder) {
    for (double height : {0.35, 0.55, 125.3, 250.3, 333.7}) {
        auto ad = add(page(), Rect::make(0, 812 - height / 2, 375, height));
        EXPECT_EQ(seenShare(*ad), 0.5) << height;
        EXPECT_TRUE(canBeSeen(*ad, 0.5)) << height;
        ad->removeFromSuperview();
    }
}

// A scene reads each tree once and answers as it was; forget() reads again.
TEST_F(SeenTest, SceneAnswersAsTheTreeWasUntilForgotten) {
    auto ad = add(page(), Rect::make(0, 100, 375, 200));
    auto other = add(page(), Rect::make(0, 400, 375, 200));
    SeenScene scene;
    EXPECT_DOUBLE_EQ(scene.share(*ad), 1.0);
    add(page(), Rect::make(0, 0, 375, 812))->setBackgroundColor(Color::rgba(0, 0, 0));
    EXPECT_DOUBLE_EQ(scene.share(*other), 1.0);
    scene.forget();
    EXPECT_EQ(scene.share(*ad), 0);
    EXPECT_EQ(scene.share(*other), 0);
    // Gates outside the tree are read at each question.
    SeenScene fresh;
    auto front = add(page(), Rect::make(0, 0, 1, 1));
    EXPECT_GT(fresh.share(*front), 0);
    enterBackground();
    EXPECT_EQ(fresh.share(*front), 0);
}

}  // namespace

