/*
 * Lays out tab items in equal-width columns with a thin indicator under the selected one, and
 * keeps three things in step: the items_ list, the order of the item subviews and
 * selectedTabIndex_. Each list edit ends in showSelection(), which pushes the index onto every
 * item's selected flag, and then asks for layout. layoutSubviews() derives all frames from the
 * list and the index. Only setSelectedTabIndex() notifies the delegate and animates.
 */
#include <velotra/feed/UI/Component/VLTTabBar.h>

#include <velotra/core/Lib/Resource/MivoColor.h>

namespace velotra {

using platform::Rect;

namespace {
constexpr double kIndicatorHeight = 2;
constexpr double kSelectionAnimation = 0.3;
}  // namespace

std::shared_ptr<VLTTabBar> VLTTabBar::create(Rect frame) {
    auto bar = std::make_shared<VLTTabBar>(frame);
    // initialize() runs after construction, so a subclass override is dispatched and the object
    // already has shared ownership.
    bar->initialize();
    return bar;
}

VLTTabBar::VLTTabBar(Rect frame) : View(frame) {}

void VLTTabBar::initialize() {
    selectedTabIndex_ = 0;
    normalColor_ = MivoColor::trn_gray_darkest();
    selectedColor_ = MivoColor::trn_Feed_theme_main();
    slidingTabIndicator_ = std::make_shared<platform::View>();
    slidingTabIndicator_->setBackgroundColor(platform::Color::rgba(0.325, 0.427, 0.996, 1.0));
    addSubview(slidingTabIndicator_);
}

void VLTTabBar::setItems(std::vector<std::shared_ptr<VLTTabBarItem>> items) {
    // Old item views leave the view tree before the list is replaced; null entries in the new list
    // are skipped.
    for (const auto& old : items_) old->removeFromSuperview();
    items_.clear();
    for (auto& item : items) {
        if (!item) continue;
        updateItemColor(*item);
        addSubview(item);
        items_.push_back(std::move(item));
    }
    selectedTabIndex_ = 0;
    showSelection();
    // New items were added above the indicator, so it is raised again to stay drawn over them.
    if (slidingTabIndicator_) bringSubviewToFront(slidingTabIndicator_);
    setNeedsLayout();
    // Laid out at once, unlike insert and remove, which only mark the bar for layout.
    layoutIfNeeded();
}

void VLTTabBar::addTabBarItem(const std::shared_ptr<VLTTabBarItem>& item) { insertTabBarItem(item, items_.size()); }

void VLTTabBar::insertTabBarItem(const std::shared_ptr<VLTTabBarItem>& item, std::size_t index) {
    if (!item || index > items_.size()) return;
    bool hadItems = !items_.empty();
    updateItemColor(*item);
    // Views in list order, under the indicator.
    if (index < items_.size())
        insertSubviewBelow(item, items_[index]);
    else if (slidingTabIndicator_)
        insertSubviewBelow(item, slidingTabIndicator_);
    else
        addSubview(item);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    // An insert at or before the selection shifts the selected item right, so the index follows
    // it: with B selected at 1, inserting at 0 makes it 2. On an empty bar the index stays 0.
    if (hadItems && index <= selectedTabIndex_) ++selectedTabIndex_;
    showSelection();
    setNeedsLayout();
}

void VLTTabBar::removeTabBarItemAtIndex(std::size_t index) {
    if (index >= items_.size()) return;
    items_[index]->removeFromSuperview();
    items_[index]->setIsSelected(false);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < selectedTabIndex_) --selectedTabIndex_;
    // Removing the selection itself leaves the index on the next item, and the clamp handles the
    // last one: [A, C] with 1 selected, removing 1 gives [A] and 0.
    if (selectedTabIndex_ >= items_.size()) selectedTabIndex_ = items_.empty() ? 0 : items_.size() - 1;
    showSelection();
    setNeedsLayout();
}

void VLTTabBar::showSelection() {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        bool selected = i == selectedTabIndex_;
        if (items_[i]->isSelected() != selected) items_[i]->setIsSelected(selected);
    }
}

void VLTTabBar::setSelectedTabIndex(std::size_t index) {
    if (index >= items_.size()) return;
    if (selectedTabIndex_ < items_.size()) items_[selectedTabIndex_]->setIsSelected(false);
    selectedTabIndex_ = index;
    auto item = items_[index];
    item->setIsSelected(true);
    // The delegate hears every call, including a reselection of the current tab, and sees the new
    // index already stored.
    if (auto delegate = delegate_.lock()) delegate->tabBar(*this, item);
    // The closure keeps the bar alive; shared_from_this() needs the bar owned by a shared_ptr.
    // Laying out inside the block slides the indicator to its new frame.
    auto self = std::static_pointer_cast<VLTTabBar>(shared_from_this());
    View::animate(kSelectionAnimation, [self] {
        self->setNeedsLayout();
        self->layoutIfNeeded();
    });
}

void VLTTabBar::setSelectedColor(const platform::Color& color) {
    selectedColor_ = color;
    updateAllComponentsColor();
}

void VLTTabBar::setNormalColor(const platform::Color& color) {
    normalColor_ = color;
    updateAllComponentsColor();
}

void VLTTabBar::updateItemColor(VLTTabBarItem& item) const {
    item.setSelectedTextColor(selectedColor_);
    item.setNormalTextColor(normalColor_);
}

void VLTTabBar::updateAllComponentsColor() {
    if (slidingTabIndicator_) slidingTabIndicator_->setBackgroundColor(selectedColor_);
    for (const auto& item : items_) updateItemColor(*item);
}

void VLTTabBar::layoutSubviews() {
    View::layoutSubviews();
    if (items_.empty()) return;
    auto size = bounds().size;
    // Each item gets an equal column: 300 points across 5 items gives 60, so item 4 starts at 240.
    double width = size.width / static_cast<double>(items_.size());
    double x = 0;
    for (const auto& item : items_) {
        item->setFrame(Rect::make(x, 0, width, size.height));
        x += width;
    }
    // The indicator spans the selected column on the bottom 2 points: at height 50 with selection
    // 2 of 5 it is (120, 48, 60, 2).
    if (slidingTabIndicator_ && selectedTabIndex_ < items_.size())
        slidingTabIndicator_->setFrame(Rect::make(items_[selectedTabIndex_]->frame().minX(),
                                                  size.height - kIndicatorHeight, width, kIndicatorHeight));
}

bool VLTTabBar::handleTap(platform::Point point) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        auto p = item->convertPointFrom(point, this);
        // Only x counts, with strict bounds: a point exactly on a column edge is 0 in the right
        // item and equal to the width in the left one, so neither matches.
        if (p.x > 0 && p.x < item->frame().width()) {
            setSelectedTabIndex(i);
            break;
        }
    }
    return true;
}

}  // namespace velotra
