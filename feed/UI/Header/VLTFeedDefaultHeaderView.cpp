/*
 * Shows the available reward as one centred attributed line built from two localized parts.
 * availableRewardDidUpdate() turns the double into a whole number with wholeReward(), formats it
 * for the device locale and nests it: the amount fills the second part, which then fills the
 * first. Nothing is shown until initialize() has created the label.
 */
#include <velotra/feed/UI/Header/VLTFeedDefaultHeaderView.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Lib/Resource/MivoResourceExtensions.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/NumberFormatter.h>

#include <cmath>
#include <limits>

namespace velotra {

using platform::AttributedString;
using platform::Attributes;

namespace {
// Bold 14-point system font in the given colour, spelled out as attribute entries.
Attributes boldText(const platform::Color& color) {
    auto font = platform::Font::boldSystem(14);
    return {{platform::attribute::kFontName, font.name},
            {platform::attribute::kFontSize, font.pointSize},
            {platform::attribute::kFontBold, true},
            {platform::attribute::kForegroundColor, color}};
}
}  // namespace

VLTFeedDefaultHeaderView::VLTFeedDefaultHeaderView(platform::Rect frame) : VLTFeedHeaderView(frame) {}

void VLTFeedDefaultHeaderView::initialize() {
    setBackgroundColor(platform::Color::clear());
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(titleLabel_);
    platform::LayoutConstraint::pinEdges(titleLabel_, shared_from_this(), platform::EdgeInsets{8, 0, 8, 0});
}

std::int64_t VLTFeedDefaultHeaderView::wholeReward(double reward) {
    // Checked first because NaN fails both comparisons below and would otherwise reach the cast.
    if (std::isnan(reward)) return 0;
    // 2^63 is exact as a double; anything at or above it is past the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (reward >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (reward <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    // Truncation toward zero: 1234.9 gives 1234 and -2.7 gives -2. The limits above already caught
    // the infinities.
    return static_cast<std::int64_t>(std::trunc(reward));
}

AttributedString VLTFeedDefaultHeaderView::rewardText(double reward, const std::string& localeIdentifier) {
    auto amount = platform::NumberFormatter::decimalString(wholeReward(reward), localeIdentifier);
    auto part2Attributes = boldText(MivoColor::trn_Feed_theme_dark());
    // The amount and the second part share bold theme-dark attributes, so the number reads in the
    // same style as its sentence.
    auto part2 = stringWithFormat(
        AttributedString(MivoResource::localizedString("mv_feed_header_view_reward_text_part2"), part2Attributes),
        {AttributedString(amount, part2Attributes)});
    auto part1Attributes = boldText(MivoColor::trn_gray_darkest());
    // Kerning of 0.3 is added only to the outer part's attributes.
    part1Attributes[platform::attribute::kKern] = 0.3;
    return stringWithFormat(
        AttributedString(MivoResource::localizedString("mv_feed_header_view_reward_text_part1"), part1Attributes),
        {part2});
}

void VLTFeedDefaultHeaderView::availableRewardDidUpdate(double reward) {
    if (!titleLabel_) return;
    titleLabel_->setAttributedText(rewardText(reward, platform::Services::device()->localeIdentifier()));
}

}  // namespace velotra
