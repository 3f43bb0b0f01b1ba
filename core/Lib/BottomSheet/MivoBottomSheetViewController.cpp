/*
 * Shows a view or a child controller in a panel that covers the bottom of the sheet's root view;
 * tapping above the panel or dragging it down closes the sheet. The static present methods build
 * the sheet, hand over the content, and return the sheet only when the presenter accepted it. On
 * load, the panel is laid out, the tap and pan handlers are installed, and the content is pinned
 * to the panel's edges. While a drag is under way, the root frame grows with the downward
 * distance. On release, the sheet either dismisses or animates back to its starting height.
 */
#include <velotra/core/Lib/BottomSheet/MivoBottomSheetViewController.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Lib/Resource/MivoResourceExtensions.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/UI/CloseByDrag.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/ScrollView.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

namespace velotra {

using platform::GestureRecognizer;
using platform::GestureState;

namespace {
// Panel height as a share of the root's height: a root 800 points tall gets a panel 600 points
// tall.
constexpr double kSheetHeightRatio = 0.75;
}

std::shared_ptr<MivoBottomSheetViewController> MivoBottomSheetViewController::presentOnViewController(
    const std::shared_ptr<platform::ViewController>& presenter, const std::shared_ptr<platform::View>& contentView) {
    // A null presenter yields null and no sheet; a null content view is allowed and leaves the
    // panel empty.
    if (!presenter) return nullptr;
    auto sheet = std::make_shared<MivoBottomSheetViewController>();
    sheet->setModalPresentationStyle(platform::ModalPresentationStyle::Custom);
    sheet->setContentView(contentView);
    return presentSheet(presenter, sheet);
}

std::shared_ptr<MivoBottomSheetViewController> MivoBottomSheetViewController::presentOnViewController(
    const std::shared_ptr<platform::ViewController>& presenter,
    const std::shared_ptr<platform::ViewController>& contentController) {
    if (!presenter || !contentController) return nullptr;
    auto sheet = std::make_shared<MivoBottomSheetViewController>();
    sheet->setModalPresentationStyle(platform::ModalPresentationStyle::Custom);
    // The content is taken in while the sheet's view loads, and that happens
    // only once the presentation was accepted: a refused sheet never loads it
    // (a browser screen would announce itself and start its page).
    sheet->pendingContentController_ = contentController;
    return presentSheet(presenter, sheet);
}

std::shared_ptr<MivoBottomSheetViewController> MivoBottomSheetViewController::presentSheet(
    const std::shared_ptr<platform::ViewController>& presenter, const std::shared_ptr<MivoBottomSheetViewController>& sheet) {
    presenter->present(sheet, true);
    // The pending controller is dropped whether or not it was used, so if the view did not load
    // during present, that content is never added.
    sheet->pendingContentController_.reset();
    // A presenting controller is the only sign that the presentation was accepted; without one the
    // caller gets null.
    if (sheet->presentingViewController()) return sheet;
    VLTLog("+[MivoBottomSheetViewController presentOnViewController:contentView:] the view controller refused to "
           "present the sheet; nothing was shown");
    return nullptr;
}

MivoBottomSheetViewController::MivoBottomSheetViewController() = default;

void MivoBottomSheetViewController::viewDidLoad() {
    view()->setBackgroundColor(MivoColor::trn_black055());
    dragStartY_ = 0;
    dragStartHeight_ = 0;
    // setupView must come first: setupEvent attaches the pan to the panel it creates, and the
    // content is added to that same panel.
    setupView();
    setupEvent();
    // A content controller becomes the child before its view is placed, and
    // hears that it moved once it is; the sheet's appearance then reaches it.
    auto content = std::move(pendingContentController_);
    if (content) {
        addChild(content);
        contentView_ = content->view();
    }
    if (contentView_) {
        sheetView_->addSubview(contentView_);
        contentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        platform::LayoutConstraint::pinEdges(contentView_, sheetView_);
    }
    if (content) content->didMoveToParent(std::static_pointer_cast<ViewController>(shared_from_this()));
}

void MivoBottomSheetViewController::setupView() {
    auto root = view();
    sheetView_ = std::make_shared<platform::View>();
    sheetView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(sheetView_);
    // The panel spans the full width and sits on the bottom edge; its top edge is the line that
    // handleTapGesture checks.
    platform::LayoutConstraint::activate({
        sheetView_->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        sheetView_->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        sheetView_->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        sheetView_->heightAnchor().constraintEqualTo(root->heightAnchor(), kSheetHeightRatio, 0),
    });
}

void MivoBottomSheetViewController::setupEvent() {
    std::weak_ptr<MivoBottomSheetViewController> weak =
        std::static_pointer_cast<MivoBottomSheetViewController>(shared_from_this());
    auto tap = std::make_shared<platform::TapGestureRecognizer>([weak](GestureRecognizer& r) {
        if (auto self = weak.lock()) self->handleTapGesture(r);
    });
    view()->addGestureRecognizer(tap);
    pan_ = std::make_shared<platform::PanGestureRecognizer>([weak](GestureRecognizer& r) {
        if (auto self = weak.lock()) self->handlePanGesture(r);
    });
    // The sheet acts as the pan's delegate, so shouldBegin and shouldRecognizeSimultaneously
    // decide for that pan.
    pan_->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(weak.lock()));
    sheetView_->addGestureRecognizer(pan_);
}

std::optional<bool> MivoBottomSheetViewController::shouldBegin(GestureRecognizer& recognizer) {
    if (&recognizer != pan_.get()) return std::nullopt;
    auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
    const platform::Point moved = pan.translationInView(nullptr);
    const platform::Point at = pan.locationInView(nullptr);
    // The page is the nearest scroll view under where the touch went down.
    auto window = sheetView_->window();
    std::shared_ptr<platform::ScrollView> page;
    // The touch-down point is the current location minus the translation, e.g. a touch now at
    // (100, 300) after moving (0, 40) went down at (100, 260). The walk stops at the panel, so no
    // scroll view outside it is chosen.
    for (auto v = window ? window->hitTest(platform::Point{at.x - moved.x, at.y - moved.y}) : nullptr;
         v && v != sheetView_ && !page; v = v->superview())
        page = std::dynamic_pointer_cast<platform::ScrollView>(v);
    // CloseByDrag decides whether the pan may start, given the movement and the scroll view found,
    // or null when none was found.
    return platform::CloseByDrag::arms(moved, page.get());
}

std::optional<bool> MivoBottomSheetViewController::shouldRecognizeSimultaneously(GestureRecognizer& recognizer,
                                                                                GestureRecognizer&) {
    if (&recognizer != pan_.get()) return std::nullopt;
    return true;
}

void MivoBottomSheetViewController::viewDidLayoutSubviews() {
    if (!sheetView_) return;
    roundCorners(*sheetView_, platform::RectCorner::TopLeft | platform::RectCorner::TopRight,
                 MivoResource::tarnell_bottom_sheet_corner_radius);
}

void MivoBottomSheetViewController::handleTapGesture(GestureRecognizer& recognizer) {
    if (!sheetView_) return;
    // A negative y in panel coordinates means the tap landed above the panel; taps inside the
    // panel are ignored.
    if (recognizer.locationInView(sheetView_.get()).y < 0) dismiss(true);
}

void MivoBottomSheetViewController::handlePanGesture(GestureRecognizer& recognizer) {
    double y = recognizer.locationInView(nullptr).y;
    auto root = view();
    switch (recognizer.state()) {
        case GestureState::Began:
            // A pan begins once the touch moved: it went down one translation back.
            dragStartY_ = y - static_cast<platform::PanGestureRecognizer&>(recognizer).translationInView(nullptr).y;
            dragStartHeight_ = root->frame().size.height;
            // Falls through so that the first report already resizes, using the start values just
            // set.
            [[fallthrough]];
        case GestureState::Changed: {
            // E.g. a drag that began at y 300 and is now at 380 gives a distance of 80, so an
            // 800-point root becomes 880 tall; an upward move leaves the frame as it is.
            double distance = y - dragStartY_;
            if (distance > 0) {
                root->setFrame(platform::Rect{0, 0, root->frame().size.width, dragStartHeight_ + distance});
                root->layoutIfNeeded();
            }
            break;
        }
        case GestureState::Ended:
        case GestureState::Cancelled:
            // Cancelled is judged the same as Ended: CloseByDrag decides from the total downward
            // distance.
            if (platform::CloseByDrag::closes(y - dragStartY_)) {
                dismiss(true);
            } else {
                // Otherwise the root animates back over 0.3 seconds to the height it had when the
                // drag began; if the view is gone by then, the change is skipped.
                double height = dragStartHeight_;
                std::weak_ptr<platform::View> weakRoot = root;
                platform::View::animate(0.3, [weakRoot, height] {
                    if (auto r = weakRoot.lock()) {
                        r->setFrame(platform::Rect{0, 0, r->frame().size.width, height});
                        r->layoutIfNeeded();
                    }
                });
            }
            break;
        default:
            break;
    }
}

}  // namespace velotra
