#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Component/VLTChip.h>
#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/View.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

class VLTCategoryPicker;

/// Hears the picker's choices. Held weakly by the picker; main thread.
class VELOTRAFEED_EXPORT VLTCategoryPickerDelegate {
public:
    virtual ~VLTCategoryPickerDelegate() = default;
    /// `categoryPickerdidSelectAll:` - the "all" chip is the selection.
    virtual void categoryPickerdidSelectAll(VLTCategoryPicker& picker) = 0;
    /// `categoryPicker:didSelectCategory:` - the chip of that name is the selection.
    virtual void categoryPicker(VLTCategoryPicker& picker, const std::string& category) = 0;
};

/// The category filter of a feed list: a wrapping row of toggle chips, an
/// "all" chip first and one chip per name, exactly one of them selected.
/// Main thread only.
///
/// Chips keep 4 points to the picker's edges and 8 between neighbours and
/// rows; a chip goes on the current row when it ends at least 4 points
/// inside the right edge. The height for a width (heightForWidth, the
/// intrinsic height at the picker's own width) follows that same rule:
/// rows x (chip height + 8).
///
/// Made in two phases: create() makes the object, then runs the virtual initialize().
class VELOTRAFEED_EXPORT VLTCategoryPicker : public platform::View {
public:
    /// `initWithFrame:`
    static std::shared_ptr<VLTCategoryPicker> create(platform::Rect frame = {});
    explicit VLTCategoryPicker(platform::Rect frame = {});

    /// No chips and the default colours.
    virtual void initialize();

    const std::vector<std::string>& items() const { return items_; }
    /// `setItems:` - new chips: "all" (selected) and one per name, in order.
    void setItems(std::vector<std::string> items);
    const std::vector<std::shared_ptr<VLTChip>>& itemViews() const { return itemViews_; }
    const std::shared_ptr<VLTChip>& allItemView() const { return allItemView_; }

    std::shared_ptr<VLTCategoryPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTCategoryPickerDelegate>& delegate) { delegate_ = delegate; }

    // Chip colours; nil leaves the colour as it is.
    platform::Color backgroundNormalColor() const { return backgroundNormalColor_; }
    void setBackgroundNormalColor(const std::optional<platform::Color>& color);
    platform::Color backgroundSelectedColor() const { return backgroundSelectedColor_; }
    void setBackgroundSelectedColor(const std::optional<platform::Color>& color);
    platform::Color titleNormalColor() const { return titleNormalColor_; }
    void setTitleNormalColor(const std::optional<platform::Color>& color);
    platform::Color titleSelectedColor() const { return titleSelectedColor_; }
    void setTitleSelectedColor(const std::optional<platform::Color>& color);

    /// The height the chips fill at `width` (0 without chips).
    double heightForWidth(double width) const;
    /// The frame's width by heightForWidth of it.
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    std::string className() const override { return "VLTCategoryPicker"; }

private:
    std::shared_ptr<VLTChip> createView(const std::string& title);
    void updateChipColor(VLTChip& chip) const;
    void invalidate();
    void didSelectChip(const std::shared_ptr<VLTChip>& chip);

    std::vector<std::string> items_;
    std::vector<std::shared_ptr<VLTChip>> itemViews_;
    std::shared_ptr<VLTChip> allItemView_;
    std::weak_ptr<VLTCategoryPickerDelegate> delegate_;
    platform::Color backgroundNormalColor_;
    platform::Color backgroundSelectedColor_;
    platform::Color titleNormalColor_;
    platform::Color titleSelectedColor_;
};

}  // namespace velotra
