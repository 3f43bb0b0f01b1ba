#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/UI/View.h>

#include <string>

namespace velotra {

/// The base of the feed's header (the configuration's header class): a view
/// above the tabs that shows the reward still available. A host's subclass
/// declares `static double desiredHeight()` (the header's height; the base
/// answers 0), builds its content in initialize() and overrides
/// availableRewardDidUpdate(). The screen builds it in two phases (the
/// object, then initialize()), so the subclass's overrides are reached.
/// Main thread only.
class VELOTRAFEED_EXPORT VLTFeedHeaderView : public platform::View {
public:
    explicit VLTFeedHeaderView(platform::Rect frame = {}) : View(frame) {}

    /// The header's height in the screen.
    static double desiredHeight() { return 0; }
    /// Second construction phase; the base builds nothing.
    virtual void initialize() {}
    /// `availableRewardDidUpdate:` - each new value of the available reward,
    /// the first at once. The base does nothing.
    virtual void availableRewardDidUpdate(double reward) { (void)reward; }

    std::string className() const override { return "VLTFeedHeaderView"; }
};

}  // namespace velotra
