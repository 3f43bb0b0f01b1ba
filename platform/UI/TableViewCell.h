#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/ReusableCell.h>

namespace velotra::platform {

/// A table row's view. Subclasses build their content in initialize() and
/// reset per-row state in prepareForReuse().
class VELOTRAPLATFORM_EXPORT TableViewCell : public ReusableCell {
public:
    enum class SelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };

    TableViewCell() = default;
    ~TableViewCell() override;

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }

    /// The height the cell needs at `width`, for rows of automatic height.
    /// The default: the content view's subviews that are pinned to its edges
    /// give their intrinsic height plus their top and bottom insets, the
    /// others their frame's bottom edge; the tallest wins (0 when empty).
    virtual double fittingHeight(double width) const;

private:
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
};

}  // namespace velotra::platform
