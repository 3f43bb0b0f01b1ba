/*
 * Holds one ad unit's feed options as plain values, each with a getter and a setter that stores
 * what it is given without checks. Unset options stay empty, false or 0, and the code that reads
 * an option supplies the default, so storing nullopt or 0 again brings the default back. The
 * view-class options hold VLTViewClass values, which carry the factory and height used to build
 * the host's header, error view and cards. Copies are made only through mutableCopy, which
 * duplicates every option into a new shared object.
 */
#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Cell/VLTFeedErrorView.h>
#include <velotra/feed/UI/Header/VLTFeedHeaderView.h>
#include <velotra/feed/UI/VLTViewClass.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/native/UI/VLTArticleViewHolder.h>
#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Font.h>
#include <velotra/platform/UI/Image.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The feed's options for one ad unit. Made with the unit id; every other
/// option starts off, 0 or nil, and its default is applied where it is read.
/// Made and used on the main thread.
class VELOTRAFEED_EXPORT VLTFeedConfig {
public:
    /// `initWithUnitId:`
    explicit VLTFeedConfig(std::string unitId) : unitId_(std::move(unitId)) {}
    // A configuration always has a unit id; VLTFeedHandler substitutes one with an empty id when
    // it is given a null pointer.
    VLTFeedConfig() = delete;
    VLTFeedConfig& operator=(const VLTFeedConfig&) = delete;

    /// `mutableCopyWithZone:` - a new configuration with every option of this one.
    std::shared_ptr<VLTFeedConfig> mutableCopy() const {
        // This uses new rather than make_shared because the copy constructor is private, and
        // make_shared could not reach it.
        return std::shared_ptr<VLTFeedConfig>(new VLTFeedConfig(*this));
    }

    // The unit id is fixed at construction; there is no setter.
    const std::string& unitId() const { return unitId_; }

    /// Nil: "Velotra".
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> v) { title_ = std::move(v); }

    /// The header class; nil: VLTFeedDefaultHeaderView (or the tracking
    /// banner, when it is asked for and permission is still needed).
    const std::optional<VLTViewClass<VLTFeedHeaderView>>& headerViewClass() const { return headerViewClass_; }
    // The VLTViewClass is stored by value, factory and height included, so a copy of the
    // configuration builds the same class.
    void setHeaderViewClass(std::optional<VLTViewClass<VLTFeedHeaderView>> v) { headerViewClass_ = std::move(v); }
    /// The error view class of empty lists; nil: VLTFeedDefaultErrorView.
    const std::optional<VLTViewClass<VLTFeedErrorView>>& errorViewHolderClass() const { return errorViewHolderClass_; }
    void setErrorViewHolderClass(std::optional<VLTViewClass<VLTFeedErrorView>> v) { errorViewHolderClass_ = std::move(v); }

    /// The ad card class; nil: VLTFeedDefaultAdViewHolder.
    const std::optional<VLTViewClass<VLTAdViewHolder>>& adViewHolderClass() const { return adViewHolderClass_; }
    void setAdViewHolderClass(std::optional<VLTViewClass<VLTAdViewHolder>> v) { adViewHolderClass_ = std::move(v); }
    /// The product card class; nil: VLTFeedDefaultCpsAdViewHolder.
    const std::optional<VLTViewClass<VLTAdViewHolder>>& cpsAdViewHolderClass() const { return cpsAdViewHolderClass_; }
    void setCpsAdViewHolderClass(std::optional<VLTViewClass<VLTAdViewHolder>> v) { cpsAdViewHolderClass_ = std::move(v); }
    /// The article card class; nil: VLTFeedDefaultArticleViewHolder. An
    /// article row is as tall as the card's sizeThatFits at the row's width.
    const std::optional<VLTViewClass<VLTArticleViewHolder>>& articleViewHolderClass() const {
        return articleViewHolderClass_;
    }
    void setArticleViewHolderClass(std::optional<VLTViewClass<VLTArticleViewHolder>> v) {
        articleViewHolderClass_ = std::move(v);
    }

    // This is the host's value as set. The provider keeps a configuration of its own, in which
    // articles are on whenever tab UI and home tab are both on, while this flag stays false.
    bool articlesEnabled() const { return articlesEnabled_; }
    void setArticlesEnabled(bool v) { articlesEnabled_ = v; }
    bool autoLoadingEnabled() const { return autoLoadingEnabled_; }
    void setAutoLoadingEnabled(bool v) { autoLoadingEnabled_ = v; }
    // With tab UI on, the feed requests ads for two sides, a mixed one and a shopping one, so one
    // preload sends two ad requests and fails if either side fails.
    bool tabUiEnabled() const { return tabUiEnabled_; }
    void setTabUiEnabled(bool v) { tabUiEnabled_ = v; }
    // With tab UI on, home on gives the tabs Home, OffersWithHome and Shopping, and home off gives
    // Offers and Shopping. Without tab UI the feed is a single list, whatever this flag says.
    bool homeTabEnabled() const { return homeTabEnabled_; }
    void setHomeTabEnabled(bool v) { homeTabEnabled_ = v; }
    bool filterUiEnabled() const { return filterUiEnabled_; }
    void setFilterUiEnabled(bool v) { filterUiEnabled_ = v; }
    bool shouldShowAppTrackingTransparencyDialog() const { return shouldShowAppTrackingTransparencyDialog_; }
    void setShouldShowAppTrackingTransparencyDialog(bool v) { shouldShowAppTrackingTransparencyDialog_ = v; }
    // When headerViewClass is nil, this asks for the tracking banner as the header while
    // permission is still needed.
    bool shouldShowAppTrackingTransparencyGuideBanner() const { return shouldShowAppTrackingTransparencyGuideBanner_; }
    void setShouldShowAppTrackingTransparencyGuideBanner(bool v) { shouldShowAppTrackingTransparencyGuideBanner_ = v; }

    /// Nil: no categories are sent with article requests.
    const std::optional<std::vector<std::string>>& articleCategories() const { return articleCategories_; }
    void setArticleCategories(std::optional<std::vector<std::string>> v) { articleCategories_ = std::move(v); }

    /// 0: 4.
    double separatorHeight() const { return separatorHeight_; }
    void setSeparatorHeight(double v) { separatorHeight_ = v; }
    const std::optional<platform::Color>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<platform::Color> v) { separatorColor_ = v; }
    double separatorHorizontalMargin() const { return separatorHorizontalMargin_; }
    void setSeparatorHorizontalMargin(double v) { separatorHorizontalMargin_ = v; }

    const std::shared_ptr<platform::Image>& inquiryButtonIcon() const { return inquiryButtonIcon_; }
    // Images are held by shared pointer, so mutableCopy and the caller share the same image
    // objects.
    void setInquiryButtonIcon(std::shared_ptr<platform::Image> v) { inquiryButtonIcon_ = std::move(v); }
    const std::shared_ptr<platform::Image>& closeButtonIcon() const { return closeButtonIcon_; }
    void setCloseButtonIcon(std::shared_ptr<platform::Image> v) { closeButtonIcon_ = std::move(v); }
    /// The top bar's title font; nil: the bold system font of 17 points.
    const std::optional<platform::Font>& titleFont() const { return titleFont_; }
    void setTitleFont(std::optional<platform::Font> v) { titleFont_ = std::move(v); }
    /// Not above 0: 44.
    double topBarHeight() const { return topBarHeight_; }
    // The value is stored as given. The reader maps 0 and negative values to 44, so -10 shows a
    // 44-point bar.
    void setTopBarHeight(double v) { topBarHeight_ = v; }

    const std::optional<platform::Color>& tabDefaultColor() const { return tabDefaultColor_; }
    void setTabDefaultColor(std::optional<platform::Color> v) { tabDefaultColor_ = v; }
    const std::optional<platform::Color>& tabSelectedColor() const { return tabSelectedColor_; }
    void setTabSelectedColor(std::optional<platform::Color> v) { tabSelectedColor_ = v; }
    const std::optional<platform::Color>& tabBackgroundColor() const { return tabBackgroundColor_; }
    void setTabBackgroundColor(std::optional<platform::Color> v) { tabBackgroundColor_ = v; }
    const std::optional<std::vector<std::string>>& tabTextArray() const { return tabTextArray_; }
    void setTabTextArray(std::optional<std::vector<std::string>> v) { tabTextArray_ = std::move(v); }

    const std::optional<platform::Color>& filterBackgroundDefaultColor() const { return filterBackgroundDefaultColor_; }
    void setFilterBackgroundDefaultColor(std::optional<platform::Color> v) { filterBackgroundDefaultColor_ = v; }
    const std::optional<platform::Color>& filterBackgroundSelectedColor() const { return filterBackgroundSelectedColor_; }
    void setFilterBackgroundSelectedColor(std::optional<platform::Color> v) { filterBackgroundSelectedColor_ = v; }
    const std::optional<platform::Color>& filterTextDefaultColor() const { return filterTextDefaultColor_; }
    void setFilterTextDefaultColor(std::optional<platform::Color> v) { filterTextDefaultColor_ = v; }
    const std::optional<platform::Color>& filterTextSelectedColor() const { return filterTextSelectedColor_; }
    void setFilterTextSelectedColor(std::optional<platform::Color> v) { filterTextSelectedColor_ = v; }

private:
    // The copy is member-wise: strings, vectors, optionals and VLTViewClass values are duplicated,
    // while the image pointers are shared. Only mutableCopy reaches it.
    VLTFeedConfig(const VLTFeedConfig&) = default;

    std::string unitId_;
    std::optional<std::string> title_;
    std::optional<VLTViewClass<VLTFeedHeaderView>> headerViewClass_;
    std::optional<VLTViewClass<VLTFeedErrorView>> errorViewHolderClass_;
    std::optional<VLTViewClass<VLTAdViewHolder>> adViewHolderClass_;
    std::optional<VLTViewClass<VLTAdViewHolder>> cpsAdViewHolderClass_;
    std::optional<VLTViewClass<VLTArticleViewHolder>> articleViewHolderClass_;
    // Every flag starts false, so a fresh configuration has tabs, filters, articles, auto-loading
    // and both tracking prompts off.
    bool articlesEnabled_ = false;
    bool autoLoadingEnabled_ = false;
    bool tabUiEnabled_ = false;
    bool homeTabEnabled_ = false;
    bool filterUiEnabled_ = false;
    bool shouldShowAppTrackingTransparencyDialog_ = false;
    bool shouldShowAppTrackingTransparencyGuideBanner_ = false;
    std::optional<std::vector<std::string>> articleCategories_;
    // A stored 0 is shown as 4, so a zero-height separator cannot be requested.
    double separatorHeight_ = 0;
    std::optional<platform::Color> separatorColor_;
    double separatorHorizontalMargin_ = 0;
    std::shared_ptr<platform::Image> inquiryButtonIcon_;
    std::shared_ptr<platform::Image> closeButtonIcon_;
    std::optional<platform::Font> titleFont_;
    double topBarHeight_ = 0;
    std::optional<platform::Color> tabDefaultColor_;
    std::optional<platform::Color> tabSelectedColor_;
    std::optional<platform::Color> tabBackgroundColor_;
    std::optional<std::vector<std::string>> tabTextArray_;
    std::optional<platform::Color> filterBackgroundDefaultColor_;
    std::optional<platform::Color> filterBackgroundSelectedColor_;
    std::optional<platform::Color> filterTextDefaultColor_;
    std::optional<platform::Color> filterTextSelectedColor_;
};

}  // namespace velotra
