/*
 * Presents a plain screen over a recording host through the fullscreen transition. Each case
 * checks the background's kind, colour, alpha and frame, that the host stays in the window, and
 * the order of the host's appearance callbacks. A completed dismissal must remove the background,
 * while an incomplete one leaves it.
 */
#include <velotra/native/Fullscreen/VLTFullscreenTransition.h>

#include <velotra/native/Fullscreen/VLTFullscreenPresentationController.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/VisualEffectView.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using Lines = std::vector<std::string>;

// Writes down each appearance callback it receives, so the test sees the exact sequence the
// presentation controller brackets.
struct RecordingScreen : platform::ViewController {
    Lines heard;
    void viewWillAppear(bool) override { heard.push_back("willAppear"); }
    void viewDidAppear(bool) override { heard.push_back("didAppear"); }
    void viewWillDisappear(bool) override { heard.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { heard.push_back("didDisappear"); }
};

struct VLTFullscreenTransitionTest : ::testing::Test, testing::ScreenHarness {
    VLTFullscreenTransitionTest() {
        window->setRootViewController(host);
        settle();
        // Cleared so the host's own first appearance is not counted.
        host->heard.clear();
    }
    std::shared_ptr<VLTFullscreenPresentationController> presentOver(
        const std::shared_ptr<VLTFullscreenTransition>& transition) {
        // Custom style is what makes the toolkit ask the transitioning delegate for a presentation
        // controller; the cast is null if another kind was used.
        screen->setModalPresentationStyle(platform::ModalPresentationStyle::Custom);
        screen->setTransitioningDelegate(transition);
        host->present(screen, true);
        settle();
        return std::dynamic_pointer_cast<VLTFullscreenPresentationController>(screen->presentationController());
    }
    std::shared_ptr<RecordingScreen> host = std::make_shared<RecordingScreen>();
    std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
};

TEST_F(VLTFullscreenTransitionTest, BackgroundFadesInAndOutAndThePresenterHearsEachCallbackOnce) {
    struct Case {
        const char* name;
        std::shared_ptr<VLTFullscreenTransition> transition;
        bool blurred;
    };
    const Case cases[] = {
        {"plain init dims", std::make_shared<VLTFullscreenTransition>(), false},
        {"blur on", std::make_shared<VLTFullscreenTransition>(true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->heard.clear();
        // A fresh screen for each case, since the previous one was presented and dismissed with
        // its own controller.
        screen = std::make_shared<platform::ViewController>();
        auto controller = presentOver(c.transition);
        ASSERT_NE(controller, nullptr);
        EXPECT_FALSE(controller->shouldRemovePresentersView());
        auto background = controller->backgroundView();
        ASSERT_NE(background, nullptr);
        auto blur = std::dynamic_pointer_cast<platform::VisualEffectView>(background);
        if (c.blurred) {
            ASSERT_NE(blur, nullptr);
            EXPECT_EQ(blur->blurStyle(), platform::VisualEffectView::BlurStyle::Dark);
        } else {
            EXPECT_EQ(blur, nullptr);
            EXPECT_EQ(background->backgroundColor(), (platform::Color{0, 0, 0, 0.5}));
        }
        // After settle the 0.5 s fade-in has finished.
        EXPECT_EQ(background->alpha(), 1);
        // Pinned by edgesToContainer, so it fills the window.
        EXPECT_EQ(background->frame(), window->bounds());
        EXPECT_TRUE(host->view()->window());  // the host stays in the window
        // Only disappearance so far: each begin got its matching end.
        EXPECT_EQ(host->heard, (Lines{"willDisappear", "didDisappear"}));

        screen->dismiss(true);
        // One second covers the dismissal and its fade-out.
        advance(1);
        EXPECT_EQ(host->heard, (Lines{"willDisappear", "didDisappear", "willAppear", "didAppear"}));
        EXPECT_EQ(background->superview(), nullptr);
        EXPECT_EQ(controller->backgroundView(), nullptr);
    }
}

TEST_F(VLTFullscreenTransitionTest, ADismissalThatDoesNotCompleteLeavesTheBackground) {
    auto transition = std::make_shared<VLTFullscreenTransition>(true);
    auto controller = presentOver(transition);
    ASSERT_NE(controller, nullptr);
    // Called by hand with completed false, the path a dismissal that does not finish takes.
    controller->dismissalTransitionWillBegin();
    controller->dismissalTransitionDidEnd(false);
    ASSERT_NE(controller->backgroundView(), nullptr);
    EXPECT_NE(controller->backgroundView()->superview(), nullptr);
}

}  // namespace
}  // namespace velotra
