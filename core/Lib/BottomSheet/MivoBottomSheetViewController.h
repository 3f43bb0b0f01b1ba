#pragma once

#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>

namespace velotra {

namespace platform {
class View;
}  // namespace platform

/// A modal sheet over the lower three quarters of the screen, above a dimmed
/// backdrop. A tap above the sheet or a downward drag of more than 100 points
/// dismisses it. The drag follows platform::CloseByDrag, from anywhere on the
/// sheet: it must start mostly downward, and over a page (the nearest scroll
/// view under the touch, such as a browser's) only with the page at its top;
/// it then moves together with the page's own pan. It owns no content logic:
/// content shown as a child view controller learns of the close through its
/// own disappearance. Main thread only.
class MivoBottomSheetViewController : public platform::ViewController, public platform::GestureRecognizerDelegate {
public:
    /// Presents a new sheet showing `contentView` on `presenter`, animated.
    /// Answers the sheet; null (with a log line) when there was no presenter
    /// or it refused to present now (it presents another, or is in a
    /// transition).
    static std::shared_ptr<MivoBottomSheetViewController> presentOnViewController(
        const std::shared_ptr<platform::ViewController>& presenter, const std::shared_ptr<platform::View>& contentView);
    /// The same for a content controller: it becomes the sheet's child, so it
    /// appears and disappears with the sheet (however the sheet closes), and
    /// controllers it presents are presented through the sheet. When the
    /// sheet is refused, the controller is left untouched: its view is not
    /// loaded.
    static std::shared_ptr<MivoBottomSheetViewController> presentOnViewController(
        const std::shared_ptr<platform::ViewController>& presenter,
        const std::shared_ptr<platform::ViewController>& contentController);

    MivoBottomSheetViewController();

    /// Set before the view loads; a view set later is not shown.
    std::shared_ptr<platform::View> contentView() const { return contentView_; }
    void setContentView(const std::shared_ptr<platform::View>& view) { contentView_ = view; }
    std::shared_ptr<platform::View> sheetView() const { return sheetView_; }
    double dragStartY() const { return dragStartY_; }
    double dragStartHeight() const { return dragStartHeight_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void handleTapGesture(platform::GestureRecognizer& recognizer);
    void handlePanGesture(platform::GestureRecognizer& recognizer);

    /// The sheet's drag begins only as platform::CloseByDrag arms it.
    std::optional<bool> shouldBegin(platform::GestureRecognizer& recognizer) override;
    /// The sheet's drag recognises together with the content's pans.
    std::optional<bool> shouldRecognizeSimultaneously(platform::GestureRecognizer& recognizer,
                                                      platform::GestureRecognizer& other) override;

private:
    static std::shared_ptr<MivoBottomSheetViewController> presentSheet(
        const std::shared_ptr<platform::ViewController>& presenter,
        const std::shared_ptr<MivoBottomSheetViewController>& sheet);
    void setupView();
    void setupEvent();

    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::ViewController> pendingContentController_;  // until the view loads in the presentation
    std::shared_ptr<platform::View> sheetView_;
    std::shared_ptr<platform::PanGestureRecognizer> pan_;
    double dragStartY_ = 0;
    double dragStartHeight_ = 0;
};

}  // namespace velotra
