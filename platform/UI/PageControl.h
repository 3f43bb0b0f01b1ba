#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/Control.h>

#include <optional>

namespace velotra::platform {

/// A row of page dots: how many, which one is current, and their colours.
class VELOTRAPLATFORM_EXPORT PageControl : public Control {
public:
    using Control::Control;

    int numberOfPages() const { return pages_; }
    /// Negative counts as 0; the current page is kept within the pages.
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    /// Clamped to 0 ... numberOfPages - 1.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }
    std::optional<Color> pageIndicatorTintColor() const { return pageTint_; }
    void setPageIndicatorTintColor(std::optional<Color> color) { pageTint_ = color; }
    std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> color) { currentTint_ = color; }

    /// Dots of 7 points, 9 apart.
    Size sizeForNumberOfPages(int pages) const;
    Size intrinsicContentSize() const override { return sizeForNumberOfPages(pages_); }

protected:
    std::string describeContent() const override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    std::optional<Color> pageTint_;
    std::optional<Color> currentTint_;
};

}  // namespace velotra::platform
