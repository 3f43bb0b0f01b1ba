/*
 * Records what a controller puts in a navigation bar, as plain data: BarButtonItem holds a
 * button's title, image or custom view, its style and its action, and NavigationItem holds the
 * bar's title or title view and two ordered lists of such buttons. The single-item accessors read
 * and replace only the front of a list, so setting one item through them collapses a longer list
 * to that item.
 */
#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

struct Image;
class View;

/// A button of a navigation bar: a title or image with an action, or a
/// custom view. Recorded; nothing drawn.
struct VELOTRAPLATFORM_EXPORT BarButtonItem {
    enum class Style { Plain, Done };
    std::optional<std::string> title;
    std::shared_ptr<Image> image;
    std::shared_ptr<View> customView;
    Style style = Style::Plain;
    std::function<void()> action;

    // Only customView is set; title stays empty, image null, style Plain and action empty.
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view) {
        auto item = std::make_shared<BarButtonItem>();
        item->customView = std::move(view);
        return item;
    }
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, std::function<void()> action) {
        auto item = std::make_shared<BarButtonItem>();
        item->title = std::move(title);
        item->action = std::move(action);
        return item;
    }
};

/// What a controller shows in a navigation bar.
struct VELOTRAPLATFORM_EXPORT NavigationItem {
    std::optional<std::string> title;
    std::shared_ptr<View> titleView;
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
    bool hidesBackButton = false;

    // Null on an empty list; otherwise the first item, whatever follows it.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const {
        return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const {
        return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
    }
    // Clears the whole list first, so passing null leaves no left items and a non-null item
    // becomes the only one.
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        leftBarButtonItems.clear();
        if (item) leftBarButtonItems.push_back(std::move(item));
    }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        rightBarButtonItems.clear();
        if (item) rightBarButtonItems.push_back(std::move(item));
    }
};

}  // namespace velotra::platform
