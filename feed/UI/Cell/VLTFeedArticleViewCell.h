#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/VLTViewClass.h>
#include <velotra/native/UI/VLTArticleViewHolder.h>
#include <velotra/platform/UI/TableViewCell.h>

#include <memory>
#include <optional>

namespace velotra {

class VLTArticle;

/// The feed row of an article card: one holder of the first holder class it
/// is given, pinned to its content's edges, kept for the cell's whole life
/// (through reuse); each article is rendered into that holder, and the row
/// is as tall as the holder answers (sizeThatFits) at the row's width. The
/// cell keeps no reference to the article. Main thread only.
class VELOTRAFEED_EXPORT VLTFeedArticleViewCell : public platform::TableViewCell {
public:
    VLTFeedArticleViewCell() = default;
    /// Clear background.
    void initialize() override;

    /// `setViewHolderClass:` - the first call builds the holder; later calls change nothing.
    void setViewHolderClass(const VLTViewClass<VLTArticleViewHolder>& viewHolderClass);
    const std::optional<VLTViewClass<VLTArticleViewHolder>>& viewHolderClass() const { return viewHolderClass_; }
    const std::shared_ptr<VLTArticleViewHolder>& viewHolder() const { return viewHolder_; }

    /// `setArticle:` - renders the article in the holder; nothing before there is one.
    void setArticle(const std::shared_ptr<VLTArticle>& article);

    /// The holder's fitting height at that width (its sizeThatFits); 0 without a holder.
    double fittingHeight(double width) const override;

    std::string className() const override { return "VLTFeedArticleViewCell"; }

private:
    std::optional<VLTViewClass<VLTArticleViewHolder>> viewHolderClass_;
    std::shared_ptr<VLTArticleViewHolder> viewHolder_;
};

}  // namespace velotra
