/*
 * Builds and fills a ready-made article card. The layout builder makes the card's views and
 * constraints, and hands them to an owner that is a default article holder through its outlets and
 * cardInsets. initialize() loads that layout by name through VLTNibRegistry after construction, so
 * a subclass's nibName() is the one used. renderArticle() then fills the outlets from an article,
 * or clears them when there is none. It also swaps the picture's ratio constraint, and
 * sizeThatFits() repeats the same vertical chain in arithmetic to give a row height.
 */
#include <velotra/native/UI/VLTDefaultArticleViewHolder.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/native/UI/VLTNibRegistry.h>
#include <velotra/native/Utils/VLTDateFormatting.h>
#include <velotra/native/Utils/VLTImageFetcher.h>
#include <velotra/native/Utils/VLTViewLayout.h>
#include <velotra/platform/Foundation/AttributedString.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace velotra {

namespace {

using platform::LayoutConstraint;

constexpr const char* kArticleNibName = "VLTDefaultArticleViewHolder";
constexpr double kArticleMargin = 10.0;
constexpr double kArticleIconSize = 20.0;
constexpr double kTitleGap = 6.0;
constexpr double kTitleLineSpacing = 5.0;

}  // namespace

// The default insets put the picture flush with the card's top and sides and leave 10 under the
// title.
std::vector<std::shared_ptr<platform::View>> buildDefaultArticleHolderLayout(platform::View& owner) {
    return buildArticleCardLayout(owner, VLTArticleCardInsets{});
}

// The article card: the picture on top, a line with the channel's icon, name
// and the time, and the title under it. Outlets are connected when the owner
// is a default article holder.
std::vector<std::shared_ptr<platform::View>> buildArticleCardLayout(platform::View& owner, VLTArticleCardInsets insets) {
    auto articleView = VLTArticleView::create();
    auto image = std::make_shared<platform::ImageView>();
    auto icon = std::make_shared<platform::ImageView>();
    auto channel = std::make_shared<platform::Label>();
    auto time = std::make_shared<platform::Label>();
    auto title = std::make_shared<platform::Label>();
    channel->setNumberOfLines(1);
    channel->setFont(platform::Font::boldSystem(12));
    time->setNumberOfLines(1);
    time->setFont(platform::Font::system(12));
    title->setNumberOfLines(2);
    title->setFont(platform::Font::boldSystem(15));
    for (const std::shared_ptr<platform::View>& v :
         std::initializer_list<std::shared_ptr<platform::View>>{image, icon, channel, time, title}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        articleView->addSubview(v);
    }
    // The picture's height follows its width; each article sets the ratio.
    auto imageHeight = image->heightAnchor().constraintEqualTo(image->widthAnchor(), VLTMediaViewAspectRatio, 0);
    // Kept so renderArticle can set the text block's left inset; the title's leading edge follows
    // the icon, so it moves too.
    auto paddingLeft = icon->leadingAnchor().constraintEqualTo(articleView->leadingAnchor(), 0);
    // Written as card trailing = title trailing + constant, so a positive constant pulls the title
    // in from the right.
    auto paddingRight = articleView->trailingAnchor().constraintEqualTo(title->trailingAnchor(), 0);
    LayoutConstraint::activate({
        image->topAnchor().constraintEqualTo(articleView->topAnchor(), insets.top),
        image->leadingAnchor().constraintEqualTo(articleView->leadingAnchor(), insets.sides),
        image->trailingAnchor().constraintEqualTo(articleView->trailingAnchor(), -insets.sides),
        imageHeight,
        icon->topAnchor().constraintEqualTo(image->bottomAnchor(), kArticleMargin),
        paddingLeft,
        icon->widthAnchor().constraintEqualToConstant(kArticleIconSize),
        icon->heightAnchor().constraintEqualToConstant(kArticleIconSize),
        channel->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), 6),
        channel->centerYAnchor().constraintEqualTo(icon->centerYAnchor()),
        time->leadingAnchor().constraintEqualTo(channel->trailingAnchor(), 6),
        time->centerYAnchor().constraintEqualTo(icon->centerYAnchor()),
        title->topAnchor().constraintEqualTo(icon->bottomAnchor(), kTitleGap),
        title->leadingAnchor().constraintEqualTo(icon->leadingAnchor()),
        paddingRight,
    });
    // Any other owner still gets the views, but no outlets, and its cardInsets stays empty, so
    // sizeThatFits falls back to the base class.
    if (auto holder = dynamic_cast<VLTDefaultArticleViewHolder*>(&owner)) {
        holder->articleView = articleView;
        holder->imageView = image;
        holder->iconImageView = icon;
        holder->channelLabel = channel;
        holder->timeLabel = time;
        holder->titleLabel = title;
        holder->detailViewPaddingLeft = paddingLeft;
        holder->detailViewPaddingRight = paddingRight;
        holder->imageViewHeightConstraint = imageHeight;
        holder->cardInsets = insets;
    }
    return {articleView};
}

void VLTDefaultArticleViewHolder::initialize() {
    // The base class sets up first, then the layout is loaded. Running it here rather than in the
    // constructor lets nibName() reach a subclass's override.
    VLTArticleViewHolder::initialize();
    loadFromNib();
}

void VLTDefaultArticleViewHolder::loadFromNib() {
    // The built-in layout is registered on first use, unless the host
    // registered its own under the same name first.
    VLTNibRegistry::registerIfAbsent(kArticleNibName, buildDefaultArticleHolderLayout);
    auto views = VLTNibRegistry::load(nibName(), *this);
    // A layout that builds nothing leaves the holder empty; every later step checks each outlet
    // for null.
    if (views.empty() || !views.front()) return;
    addSubview(views.front());
    // Only pinned when the layout connected the outlet; a host layout that did not is added but
    // left unconstrained.
    if (articleView) {
        articleView->setTranslatesAutoresizingMaskIntoConstraints(false);
        edgesToContainer(articleView, shared_from_this());
    }
}

double VLTDefaultArticleViewHolder::imageRatio(double creativeWidth, double creativeHeight) {
    // Example: a 300 x 150 creative gives 0.5. A width of 0 gives infinity or NaN, which the
    // checks below replace with the default ratio.
    const double ratio = creativeHeight / creativeWidth;
    // A creative without a width (or with unusable sizes) takes the kit's media proportions.
    return creativeWidth > 0 && std::isfinite(ratio) && ratio >= 0 ? ratio : VLTMediaViewAspectRatio;
}

double VLTDefaultArticleViewHolder::imageHeight(double viewWidth, double creativeWidth, double creativeHeight) {
    // Example: view width 320 with a 301 x 150 creative gives 159.47, truncated to 159. A zero
    // width falls back to the default ratio.
    const double proportional = viewWidth * creativeHeight / creativeWidth;
    const double height = creativeWidth > 0 && std::isfinite(proportional) ? proportional
                                                                            : viewWidth * VLTMediaViewAspectRatio;
    return std::trunc(height);
}

void VLTDefaultArticleViewHolder::setImageRatio(double ratio) {
    auto& current = imageViewHeightConstraint;
    if (!imageView || !current) return;
    // Returns early when the active constraint already states exactly this ratio, so repeated
    // renders do not churn the layout. The constraint made by the layout builder never sets
    // truncation, so the first render always replaces it.
    if (current->isActive() && current->multiplier() == ratio && current->constant() == 0 &&
        current->truncatesToWholeNumber() &&
        current->firstItem() == imageView && current->secondItem() == imageView &&
        current->firstAttribute() == platform::LayoutAttribute::Height &&
        current->secondAttribute() == platform::LayoutAttribute::Width)
        return;
    current->setActive(false);
    // current is a reference to the outlet, so this assignment also replaces
    // imageViewHeightConstraint itself.
    current = imageView->heightAnchor().constraintEqualTo(imageView->widthAnchor(), ratio, 0);
    current->setTruncatesToWholeNumber(true);
    current->setActive(true);
}

void VLTDefaultArticleViewHolder::renderArticle(const std::shared_ptr<VLTArticle>& article) {
    // The base class sees the article, even a null one, before the outlets are filled or cleared.
    VLTArticleViewHolder::renderArticle(article);
    if (!article) {
        clearArticle();
        return;
    }
    const auto& creative = article->creative();
    if (titleLabel) {
        if (const auto& title = creative->title()) {
            platform::AttributedString text(*title);
            // The spacing covers the whole title, from 0 to its full length.
            text.addAttribute(platform::attribute::kLineSpacing, kTitleLineSpacing, 0, text.length());
            titleLabel->setAttributedText(text);
        } else {
            titleLabel->setAttributedText(std::nullopt);
        }
    }
    if (channelLabel) channelLabel->setText(article->channel()->name());
    if (timeLabel) timeLabel->setText(timeAgo(article->createdAt()));
    VLTImageFetcher::renderImage(creative->iconUrl(), iconImageView);
    VLTImageFetcher::renderImage(creative->imageUrl(), imageView);
    // Stated as a ratio rather than a height, so the picture is sized correctly once the width is
    // known, even if it is rendered before the cell has its width.
    setImageRatio(imageRatio(creative->width(), creative->height()));
    if (articleView) {
        articleView->setArticle(article);
        std::vector<std::shared_ptr<platform::View>> clickable;
        // Null outlets are skipped, so a host layout lacking the picture or the title still gets
        // the views it has.
        for (const std::shared_ptr<platform::View>& v :
             std::initializer_list<std::shared_ptr<platform::View>>{imageView, titleLabel})
            if (v) clickable.push_back(v);
        articleView->setClickableViews(std::move(clickable));
    }
    // Read through the virtuals on every render, so a subclass's overrides or later setter calls
    // take effect at the next render.
    if (imageView) imageView->layer()->cornerRadius = mediaViewCornerRadius();
    if (detailViewPaddingLeft) detailViewPaddingLeft->setConstant(detailViewPadding());
    if (detailViewPaddingRight) detailViewPaddingRight->setConstant(detailViewPadding());
    setNeedsLayout();
}

void VLTDefaultArticleViewHolder::clearArticle() {
    if (titleLabel) {
        // Both forms are reset, so neither an attributed nor a plain title from the earlier
        // article survives.
        titleLabel->setAttributedText(std::nullopt);
        titleLabel->setText(std::nullopt);
    }
    if (channelLabel) channelLabel->setText(std::nullopt);
    if (timeLabel) timeLabel->setText(std::nullopt);
    VLTImageFetcher::renderImage(std::nullopt, iconImageView);
    VLTImageFetcher::renderImage(std::nullopt, imageView);
    if (articleView) {
        // Dropping the article and emptying the clickable views leaves no view that can report a
        // tap for the old article.
        articleView->setArticle(nullptr);
        articleView->setClickableViews({});
    }
    setNeedsLayout();
}

platform::Size VLTDefaultArticleViewHolder::sizeThatFits(platform::Size size) const {
    // Without the insets of a built-in layout, this holder cannot know the layout's geometry, so
    // the base class answers.
    if (!cardInsets || !titleLabel) return VLTArticleViewHolder::sizeThatFits(size);
    const auto& insets = *cardInsets;
    const double pictureWidth = std::max(0.0, size.width - 2 * insets.sides);
    // With no article shown, imageRatio(0, 0) gives the default media ratio.
    double ratio = imageRatio(0, 0);
    if (const auto& shown = article()) ratio = imageRatio(shown->creative()->width(), shown->creative()->height());
    const double picture = std::trunc(pictureWidth * ratio);
    const double titleWidth = std::max(0.0, size.width - 2 * detailViewPadding());
    const double title = titleLabel->sizeThatFits(platform::Size{titleWidth, 0}).height;
    // Follows the constraint chain: top inset, picture, 10 gap, 20 icon, 6 gap, title, bottom
    // inset. Example: width 320, no insets or padding, a 300 x 150 creative and a 40-point title
    // give 0 + 160 + 10 + 20 + 6 + 40 + 10 = 246.
    return platform::Size{size.width,
                          insets.top + picture + kArticleMargin + kArticleIconSize + kTitleGap + title + insets.bottom};
}

}  // namespace velotra
