#pragma once

#include <velotra/feed/UI/Component/VLTCategoryPicker.h>
#include <velotra/platform/UI/TableViewCell.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The feed row of the category picker. Everything given to the cell goes
/// straight to its picker, which holds the delegate weakly; the same names
/// again keep the chips and the selection. Its height is the picker's at
/// the row's width plus 8. Main thread only.
class VLTFeedCategoryPickerCell : public platform::TableViewCell {
public:
    VLTFeedCategoryPickerCell() = default;

    /// Clear background and the picker, pinned 8 points under the content's top.
    void initialize() override;
    /// Clears the picker's delegate.
    void prepareForReuse() override;

    const std::shared_ptr<VLTCategoryPicker>& picker() const { return picker_; }

    /// Passed on only when the names differ from the picker's.
    void setItems(const std::vector<std::string>& items);
    void setDelegate(const std::weak_ptr<VLTCategoryPickerDelegate>& delegate);
    void setBackgroundNormalColor(const std::optional<platform::Color>& color);
    void setBackgroundSelectedColor(const std::optional<platform::Color>& color);
    void setTitleNormalColor(const std::optional<platform::Color>& color);
    void setTitleSelectedColor(const std::optional<platform::Color>& color);

    double fittingHeight(double width) const override;
    std::string className() const override { return "VLTFeedCategoryPickerCell"; }

private:
    std::shared_ptr<VLTCategoryPicker> picker_;
};

}  // namespace velotra
