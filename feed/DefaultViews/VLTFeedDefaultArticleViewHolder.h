#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/native/UI/VLTDefaultArticleViewHolder.h>

#include <string>

namespace velotra {

/// The feed's default article card: the native library's article card
/// (VLTDefaultArticleViewHolder) with the feed's own layout, a picture 16
/// points in from the card's top and sides with corners of 8, the texts 20
/// points in from the sides and 16 points under the title. Rendering,
/// impressions and clicks are the base class's.
///
/// Trust: the article's texts and URLs are the server's; they are shown or
/// handed to the image loader and the launcher, never run.
///
/// Made in two phases (VLTArticleViewHolder::create<T>(), or the feed's
/// VLTViewClass); a host subclass overrides what the base class lets it
/// override. Main thread only.
class VELOTRAFEED_EXPORT VLTFeedDefaultArticleViewHolder : public VLTDefaultArticleViewHolder {
public:
    /// The picture's and the title's insets in the feed's layout.
    static constexpr VLTArticleCardInsets kCardInsets{16, 16, 16};

    explicit VLTFeedDefaultArticleViewHolder(platform::Rect frame = {}) : VLTDefaultArticleViewHolder(frame) {}

    /// `+nibName` - "VLTFeedDefaultArticleViewHolder".
    std::string nibName() const override { return "VLTFeedDefaultArticleViewHolder"; }
    /// 20.
    double detailViewPadding() const override { return 20.0; }
    /// 8.
    double mediaViewCornerRadius() const override { return 8.0; }

    std::string className() const override { return "VLTFeedDefaultArticleViewHolder"; }

protected:
    /// Registers the feed's layout under its name (unless the host registered
    /// one there first), then loads the layout nibName() names.
    void loadFromNib() override;
};

}  // namespace velotra
