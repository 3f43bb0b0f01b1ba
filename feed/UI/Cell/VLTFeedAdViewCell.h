#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/VLTViewClass.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/platform/UI/TableViewCell.h>

#include <memory>
#include <optional>

namespace velotra {

class VLTAd;

/// The feed row of an ad card: one holder of the first holder class it is
/// given, pinned to its content's edges, kept for the cell's whole life
/// (through reuse); each ad is rendered into that holder. The cell keeps no
/// reference to the ad. Main thread only.
class VELOTRAFEED_EXPORT VLTFeedAdViewCell : public platform::TableViewCell {
public:
    VLTFeedAdViewCell() = default;
    /// Clear background.
    void initialize() override;

    /// `setViewHolderClass:` - the first call builds the holder; later calls change nothing.
    void setViewHolderClass(const VLTViewClass<VLTAdViewHolder>& viewHolderClass);
    const std::optional<VLTViewClass<VLTAdViewHolder>>& viewHolderClass() const { return viewHolderClass_; }
    const std::shared_ptr<VLTAdViewHolder>& viewHolder() const { return viewHolder_; }

    /// `setAd:` - renders the ad in the holder; nothing before there is one.
    void setAd(const std::shared_ptr<VLTAd>& ad);

    /// The holder's fitting height at that width (its sizeThatFits); 0 without a holder.
    double fittingHeight(double width) const override;

    std::string className() const override { return "VLTFeedAdViewCell"; }

private:
    std::optional<VLTViewClass<VLTAdViewHolder>> viewHolderClass_;
    std::shared_ptr<VLTAdViewHolder> viewHolder_;
};

/// The feed row of a product card; the same as VLTFeedAdViewCell.
class VELOTRAFEED_EXPORT VLTFeedCpsAdViewCell : public VLTFeedAdViewCell {
public:
    std::string className() const override { return "VLTFeedCpsAdViewCell"; }
};

}  // namespace velotra
