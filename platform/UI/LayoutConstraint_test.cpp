#include "platform/UI/LayoutConstraint.h"

#include "platform/UI/View.h"

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(LayoutConstraintTest, ConstraintsAreRecordedOnTheCommonAncestorWhileActive) {
    auto root = std::make_shared<View>(Rect::make(0, 0, 100, 100));
    auto card = std::make_shared<View>();
    auto badge = std::make_shared<View>();
    root->addSubview(card);
    card->addSubview(badge);

    auto trailing = badge->trailingAnchor().constraintEqualTo(root->anchor(LayoutAttribute::Trailing, LayoutGuideKind::LayoutMargins), -8);
    auto width = badge->widthAnchor().constraintEqualToConstant(64);
    auto half = card->heightAnchor().constraintEqualTo(root->heightAnchor(), 0.5, 10);
    half->setPriority(LayoutConstraint::kDefaultHigh);
    LayoutConstraint::activate({trailing, width, half});

    EXPECT_EQ(root->constraints(), (std::vector<std::shared_ptr<LayoutConstraint>>{trailing, half}));
    EXPECT_EQ(badge->constraints(), (std::vector<std::shared_ptr<LayoutConstraint>>{width}));
    EXPECT_EQ(trailing->secondAnchor()->guide(), LayoutGuideKind::LayoutMargins);
    EXPECT_EQ(trailing->secondItem(), root);
    EXPECT_EQ(width->secondItem(), nullptr);
    EXPECT_EQ(half->multiplier(), 0.5);
    EXPECT_EQ(half->priority(), LayoutConstraint::kDefaultHigh);
    trailing->setConstant(-16);
    EXPECT_EQ(root->constraints().front()->constant(), -16);

    trailing->setActive(false);
    EXPECT_EQ(root->constraints(), (std::vector<std::shared_ptr<LayoutConstraint>>{half}));
    EXPECT_FALSE(trailing->isActive());
}
