#pragma once

#include <velotra/feed/UI/Cell/VLTFeedErrorView.h>
#include <velotra/feed/UI/VLTViewClass.h>
#include <velotra/platform/UI/TableViewCell.h>

#include <memory>
#include <optional>

namespace velotra {

/// The feed row of an empty or failed list: one view of the first error view
/// class it is given, pinned to its content's edges, for the cell's whole
/// life. Main thread only.
class VLTFeedErrorViewCell : public platform::TableViewCell {
public:
    VLTFeedErrorViewCell() = default;
    /// Clear background.
    void initialize() override;

    /// `setViewHolderClass:` - the first call builds the view; later calls change nothing.
    void setViewHolderClass(const VLTViewClass<VLTFeedErrorView>& viewHolderClass);
    const std::optional<VLTViewClass<VLTFeedErrorView>>& viewHolderClass() const { return viewHolderClass_; }
    const std::shared_ptr<VLTFeedErrorView>& viewHolder() const { return viewHolder_; }

    std::string className() const override { return "VLTFeedErrorViewCell"; }

private:
    std::optional<VLTViewClass<VLTFeedErrorView>> viewHolderClass_;
    std::shared_ptr<VLTFeedErrorView> viewHolder_;
};

}  // namespace velotra
