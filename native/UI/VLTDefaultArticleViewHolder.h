#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/native/Article/VLTArticleView.h>
#include <velotra/native/UI/VLTArticleViewHolder.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Where the built-in article layouts put the picture inside the card, and
/// the room they leave under the title.
struct VLTArticleCardInsets {
    double top = 0;      ///< the picture below the card's top
    double sides = 0;    ///< the picture in from the card's left and right
    double bottom = 10;  ///< the card's bottom below the title
};

/// The built-in "VLTDefaultArticleViewHolder" layout (registered with VLTNibRegistry).
std::vector<std::shared_ptr<platform::View>> buildDefaultArticleHolderLayout(platform::View& owner);
/// The same layout with the picture placed by `insets` (the feed's card uses
/// it); it connects a default holder's outlets and its cardInsets.
VELOTRANATIVE_EXPORT std::vector<std::shared_ptr<platform::View>> buildArticleCardLayout(platform::View& owner,
                                                                                      VLTArticleCardInsets insets);

/// A ready-made article card: an article view with the article's picture,
/// its channel's icon and name, how long ago it was published and its title.
/// The picture and the title are the clickable views.
///
/// The layout is loaded by name from VLTNibRegistry
/// ("VLTDefaultArticleViewHolder" unless a subclass names another) and
/// connects the outlets below. The picture's height follows the creative's
/// proportions at whatever width the picture is laid out at, also when the
/// holder was rendered before it had its width (a new table cell): the
/// layout states it as a ratio (imageViewHeightConstraint: height = width x
/// ratio). A subclass may override nibName(),
/// detailViewPadding(), mediaViewCornerRadius() and renderArticle(); the
/// holder reads them through those virtuals. The holder is not its article
/// view's delegate: a host that wants the article view's reports sets one.
///
/// Made in two phases (VLTArticleViewHolder::create<T>()). Main thread only.
class VELOTRANATIVE_EXPORT VLTDefaultArticleViewHolder : public VLTArticleViewHolder {
public:
    explicit VLTDefaultArticleViewHolder(platform::Rect frame = {}) : VLTArticleViewHolder(frame) {}

    /// Loads the layout (loadFromNib).
    void initialize() override;

    /// `+nibName` - "VLTDefaultArticleViewHolder".
    virtual std::string nibName() const { return "VLTDefaultArticleViewHolder"; }
    /// Left and right inset of the text block; 0 unless set or overridden.
    virtual double detailViewPadding() const { return detailViewPadding_; }
    void setDetailViewPadding(double padding) { detailViewPadding_ = padding; }
    /// Corner radius of the picture; 0 unless set or overridden.
    virtual double mediaViewCornerRadius() const { return mediaViewCornerRadius_; }
    void setMediaViewCornerRadius(double radius) { mediaViewCornerRadius_ = radius; }

    /// `renderArticle:` - the title (line spacing 5; cleared without one),
    /// channel name and relative time, icon and picture, the picture's ratio
    /// from the creative's proportions (imageRatio), then the article view's
    /// article and clickable views (picture, title), the corner radius and the
    /// paddings. With no article, nothing of the one shown before stays: its
    /// texts and pictures go, and the article view lets its presenter go and
    /// takes no taps, so no click, impression or landing comes from it.
    void renderArticle(const std::shared_ptr<VLTArticle>& article) override;

    /// The picture's height over its width: the creative's height over its
    /// width; the media view's aspect ratio (VLTMediaViewAspectRatio) when the
    /// creative has no usable width or the result is not finite or negative.
    static double imageRatio(double creativeWidth, double creativeHeight);
    /// The picture's height for a width, truncated to a whole number: the
    /// creative's proportions, or the media view's aspect ratio when the
    /// creative has no usable width or the result is not finite.
    static double imageHeight(double viewWidth, double creativeWidth, double creativeHeight);

    /// The width given, and the height the card needs at that width for the
    /// article it shows (a table row's height). Measured for the built-in
    /// layouts; a holder with a layout of its own answers this itself (else
    /// its current size).
    platform::Size sizeThatFits(platform::Size size) const override;

    std::string className() const override { return "VLTDefaultArticleViewHolder"; }

    /// The insets of the built-in layout that was loaded; none for a layout of the host's.
    std::optional<VLTArticleCardInsets> cardInsets;

    // Outlets, connected by the layout.
    std::shared_ptr<VLTArticleView> articleView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> channelLabel;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::ImageView> iconImageView;
    std::shared_ptr<platform::ImageView> imageView;
    std::shared_ptr<platform::LayoutConstraint> detailViewPaddingRight;
    std::shared_ptr<platform::LayoutConstraint> detailViewPaddingLeft;
    std::shared_ptr<platform::LayoutConstraint> imageViewHeightConstraint;

protected:
    /// Builds the layout named by nibName() with this holder as owner, adds
    /// its first view and pins the article view to the holder's edges.
    virtual void loadFromNib();

private:
    // Makes imageViewHeightConstraint the picture's height = its width x `ratio`.
    void setImageRatio(double ratio);
    void clearArticle();

    double detailViewPadding_ = 0;
    double mediaViewCornerRadius_ = 0;
};

}  // namespace velotra
