#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Component/VLTTabBarItem.h>
#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/View.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace velotra {

class VLTTabBar;

/// Hears the tab bar's selections. Held weakly by the bar; called on the main thread.
class VELOTRAFEED_EXPORT VLTTabBarDelegate {
public:
    virtual ~VLTTabBarDelegate() = default;
    /// `tabBar:didSelectItem:` - sent for every selection, also of the tab
    /// already selected.
    virtual void tabBar(VLTTabBar& tabBar, const std::shared_ptr<VLTTabBarItem>& item) = 0;
};

/// The strip of tabs at the top of the feed screen: its items side by side in
/// equal widths, a 2-point indicator under the selected one, a tap in a
/// tab's column selects that tab. Main thread only.
///
/// The item views always follow the list: setItems() replaces the views of
/// an earlier list, insert and remove add and take out the item's view and
/// keep the same item selected where it still exists. An index past the last
/// item is ignored everywhere, and a bar without items lays nothing out.
///
/// Made in two phases: create() makes the object, then runs the virtual initialize().
class VELOTRAFEED_EXPORT VLTTabBar : public platform::View {
public:
    /// `init`, `initWithFrame:`
    static std::shared_ptr<VLTTabBar> create(platform::Rect frame = {});
    explicit VLTTabBar(platform::Rect frame = {});

    /// Index 0, the default colours and the indicator view.
    virtual void initialize();

    const std::vector<std::shared_ptr<VLTTabBarItem>>& items() const { return items_; }
    /// `setItems:` - the items in display order, coloured by the bar; the
    /// first is selected (index 0) and the bar is laid out at once.
    void setItems(std::vector<std::shared_ptr<VLTTabBarItem>> items);
    /// `addTabBarItem:` - inserts at the end.
    void addTabBarItem(const std::shared_ptr<VLTTabBarItem>& item);
    /// `insertTabBarItem:index:` - an index past the item count is ignored;
    /// the selected item stays selected.
    void insertTabBarItem(const std::shared_ptr<VLTTabBarItem>& item, std::size_t index);
    /// `removeTabBarItemAtIndex:` - an index past the last item is ignored.
    /// Removing the selected item selects the one that takes its place (the
    /// new last one when it was last), without a delegate call.
    void removeTabBarItemAtIndex(std::size_t index);

    std::size_t selectedTabIndex() const { return selectedTabIndex_; }
    /// `setSelectedTabIndex:` - selects the item, tells the delegate and
    /// slides the indicator over 0.3 s. An index past the last item is ignored.
    void setSelectedTabIndex(std::size_t index);

    std::shared_ptr<VLTTabBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTTabBarDelegate>& delegate) { delegate_ = delegate; }

    platform::Color normalColor() const { return normalColor_; }
    void setNormalColor(const platform::Color& color);
    /// Also the indicator's colour.
    platform::Color selectedColor() const { return selectedColor_; }
    void setSelectedColor(const platform::Color& color);

    const std::shared_ptr<platform::View>& slidingTabIndicator() const { return slidingTabIndicator_; }

    void layoutSubviews() override;
    /// A tap selects the tab whose column holds it (only its x counts); a tap
    /// exactly on the boundary of two tabs selects neither. Taken whole.
    bool handleTap(platform::Point point) override;
    std::string className() const override { return "VLTTabBar"; }

private:
    void updateItemColor(VLTTabBarItem& item) const;
    void updateAllComponentsColor();
    void showSelection();

    std::vector<std::shared_ptr<VLTTabBarItem>> items_;
    std::shared_ptr<platform::View> slidingTabIndicator_;
    std::weak_ptr<VLTTabBarDelegate> delegate_;
    std::size_t selectedTabIndex_ = 0;
    platform::Color normalColor_;
    platform::Color selectedColor_;
};

}  // namespace velotra
