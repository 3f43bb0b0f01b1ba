/*
 * Exercises controls, buttons, labels and page controls through their public calls: target-action
 * registration and dispatch through a window tap, per-state button values with fallback, label
 * measurement with a replaceable measurer, and clamping of the current page.
 */
#include <velotra/platform/UI/Button.h>

#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/PageControl.h>
#include <velotra/platform/UI/TextMeasurer.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(ControlTest, TargetActionsAreKeptOncePerTargetActionAndEventAndSkipGoneTargets) {
    auto button = std::make_shared<Button>(Rect::make(0, 0, 100, 40));
    std::vector<std::string> calls;
    auto target = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    button->addTarget(target, "tapped", [&](Control&) { calls.push_back("tapped"); }, ControlEvent::TouchUpInside);
    // Same target, action and event as the line above, so this handler is dropped and "again"
    // never shows up.
    button->addTarget(target, "tapped", [&](Control&) { calls.push_back("again"); }, ControlEvent::TouchUpInside);
    button->addTarget(other, "tapped", [&](Control&) { calls.push_back("other"); }, ControlEvent::TouchUpInside);
    button->addTarget(target, "down", [&](Control&) { calls.push_back("down"); }, ControlEvent::TouchDown);
    // Only target's TouchUpInside entries count; "down" is registered for TouchDown.
    EXPECT_EQ(button->actions(target, ControlEvent::TouchUpInside), (std::vector<std::string>{"tapped"}));

    button->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(calls, (std::vector<std::string>{"tapped", "other"}));

    // A tap goes through the window to the control: down, then up inside.
    auto window = std::make_shared<Window>(Rect::make(0, 0, 200, 200));
    window->setHidden(false);
    window->addSubview(button);
    calls.clear();
    other.reset();  // targets are held weakly
    // (50, 20) lies inside the button's 100 by 40 frame at the window's origin.
    EXPECT_TRUE(window->tap({50, 20}));
    // other has expired, so its entry is skipped; TouchDown fires before TouchUpInside.
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "tapped"}));

    // A disabled control lets the tap go on to its superview's recogniser.
    auto seen = 0;
    window->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++seen; }));
    button->setEnabled(false);
    calls.clear();
    // The disabled button's handleTap returns false, so dispatch moves on to the window, whose tap
    // recogniser wins.
    window->tap({50, 20});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(seen, 1);

    // An empty action with AllEvents removes every entry of target.
    button->removeTarget(target, "", ControlEvent::AllEvents);
    EXPECT_TRUE(button->actions(target, ControlEvent::AllEvents).empty());
}

TEST(ControlTest, ButtonValuesFollowTheStateWithFallbackToNormal) {
    auto button = std::make_shared<Button>();
    auto normal = Image::filled(Color::rgba(1, 0, 0), {10, 10});
    auto selected = Image::filled(Color::rgba(0, 1, 0), {12, 12});
    button->setTitle("Get", ControlState::Normal);
    button->setTitle("Done", ControlState::Selected);
    button->setImage(normal, ControlState::Normal);
    button->setImage(selected, ControlState::Selected);
    button->setTitleColor(Color::rgba(0, 0, 1), ControlState::Normal);

    EXPECT_EQ(button->currentTitle(), "Get");
    EXPECT_EQ(button->titleLabel()->text(), "Get");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Done");
    EXPECT_EQ(button->titleLabel()->text(), "Done");
    EXPECT_EQ(button->imageView()->image(), selected);
    // No colour is set for Selected, so the Normal one is returned.
    EXPECT_EQ(button->titleColor(ControlState::Selected), Color::rgba(0, 0, 1));  // from normal
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Done");  // highlighted + selected falls back to selected
    button->setSelected(false);
    button->setHighlighted(false);
    button->setEnabled(false);
    // No image is set for Disabled, so the Normal one is used.
    EXPECT_EQ(button->currentImage(), normal);

    // The attributed title wins over the plain one of the same state.
    button->setAttributedTitle(AttributedString("Styled"), ControlState::Normal);
    EXPECT_EQ(button->title(ControlState::Normal), "Styled");
}

TEST(ControlTest, LabelsMeasureDeterministicallyAndTheMeasurerCanBeReplaced) {
    auto label = std::make_shared<Label>();
    EXPECT_FALSE(label->isUserInteractionEnabled());
    label->setFont(Font::system(10));  // 5 points a character, 12 a line
    label->setText("hello world");
    // Eleven characters at 5 points give 55 wide; one line is 12 high.
    EXPECT_EQ(label->intrinsicContentSize(), (Size{55, 12}));
    label->setNumberOfLines(0);
    // Width 30 fits "hello" (25) but not "hello world", so the text takes two lines: 25 by 24.
    EXPECT_EQ(label->sizeThatFits({30, 1000}), (Size{25, 24}));  // wraps at the space
    label->setNumberOfLines(2);
    // Even with lines too narrow for a word, the height stops at two lines (24) and the width at
    // the 10 offered.
    EXPECT_EQ(label->sizeThatFits({10, 1000}), (Size{10, 24}));  // at most two lines

    AttributedString styled("abcd", {{attribute::kFontSize, 20.0}, {attribute::kKern, 2.0}});
    label->setAttributedText(styled);
    EXPECT_EQ(label->text(), "abcd");
    // The height 24 is Font::lineHeight for 20 points (20 × 1.2).
    EXPECT_EQ(label->intrinsicContentSize(), (Size{46, 24}));  // 4 * 12 - 2

    label->setFrame(Rect::make(0, 0, 100, 40));
    label->setTextAlignment(TextAlignment::Center);
    label->display();
    // Centred in 100 by 40: x = (100 − 46) / 2 = 27, y = (40 − 24) / 2 = 8.
    EXPECT_EQ(label->lastTextRect(), Rect::make(27, 8, 46, 24));

    class Fixed : public TextMeasurer {
    public:
        Size measure(std::string_view, const Style&, double, int) const override { return {1, 2}; }
    };
    velotra::testing::TextMeasurerTestAccess::setShared(std::make_shared<Fixed>());
    // The label now measures through Fixed, which answers 1 by 2 whatever the text.
    EXPECT_EQ(label->intrinsicContentSize(), (Size{1, 2}));
}

TEST(ControlTest, PageControlKeepsItsPageInRange) {
    PageControl pages;
    pages.setNumberOfPages(3);
    pages.setCurrentPage(5);
    // 5 is beyond three pages, so the page clamps to the last, 2.
    EXPECT_EQ(pages.currentPage(), 2);
    pages.setNumberOfPages(1);
    // Shrinking to one page pulls the current page back to 0.
    EXPECT_EQ(pages.currentPage(), 0);
    pages.setCurrentPage(-1);
    EXPECT_EQ(pages.currentPage(), 0);
}
