#pragma once

#include <VelotraPlatformExport.h>

#include "platform/UI/View.h"

#include <memory>

namespace velotra::platform {

class ViewController;

/// A window: the top of a view tree, with a root view controller and the
/// screen's safe-area insets. A window starts hidden; makeKeyAndVisible shows
/// it and makes it the application's key window. Main thread only.
class VELOTRAPLATFORM_EXPORT Window : public View {
public:
    Window();
    explicit Window(Rect frame);
    ~Window() override;

    /// setRootViewController: — its view fills the window; the former root's
    /// view leaves it. While the window shows, the new root appears and the
    /// former one disappears.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }

    /// Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    /// The insets of the screen's unsafe edges (status bar, notch, home indicator).
    EdgeInsets windowSafeAreaInsets() const { return safeAreaInsets_; }
    void setSafeAreaInsets(const EdgeInsets& insets);

    /// Test hook: a tap at `point` in window coordinates (see GestureRecognizer::sendTap).
    bool sendTap(Point point);

    /// Whether a layout pass is queued for the next run-loop turn.
    bool isLayoutScheduled() const { return layoutScheduled_; }

    void layoutSubviews() override;

private:
    friend class View;
    void scheduleLayout();
    void visibilityChanged();

    std::shared_ptr<ViewController> rootViewController_;
    EdgeInsets safeAreaInsets_;
    bool layoutScheduled_ = false;
};

}  // namespace velotra::platform
