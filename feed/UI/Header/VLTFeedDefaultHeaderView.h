#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Header/VLTFeedHeaderView.h>
#include <velotra/platform/Foundation/AttributedString.h>

#include <cstdint>
#include <memory>

namespace velotra {

namespace platform {
class Label;
}  // namespace platform

/// The feed's default header: one centred line that tells the reward still
/// available, e.g. "Earn up to 1,234 points today" with the amount in bold
/// theme colour. 50 points high. Main thread only.
class VELOTRAFEED_EXPORT VLTFeedDefaultHeaderView : public VLTFeedHeaderView {
public:
    explicit VLTFeedDefaultHeaderView(platform::Rect frame = {});

    static double desiredHeight() { return 50; }
    /// The label, pinned 8 points inside the top and bottom edges.
    void initialize() override;
    /// Shows the reward, truncated to a whole number in the device's locale.
    void availableRewardDidUpdate(double reward) override;

    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

    /// The text for a reward: the amount (clamped to the 64-bit range, NaN
    /// as 0, truncated toward zero, grouped as `localeIdentifier` writes
    /// numbers) fills the "%@" of the two localized parts. Replacement only:
    /// nothing in the texts is read as a format.
    static platform::AttributedString rewardText(double reward, const std::string& localeIdentifier);
    /// The reward as a whole number: NaN gives 0, values beyond the 64-bit
    /// range the range's ends, the rest truncated toward zero.
    static std::int64_t wholeReward(double reward);

    std::string className() const override { return "VLTFeedDefaultHeaderView"; }

private:
    std::shared_ptr<platform::Label> titleLabel_;
};

}  // namespace velotra
