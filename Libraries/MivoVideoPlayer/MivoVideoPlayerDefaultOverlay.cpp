/*
 * Builds the default overlay's look: a dim backdrop, a play/pause button at the centre and four
 * corner controls, each a fixed-size view placed by layout constraints. create() makes the view
 * and then runs initializeUI, which makes each control, adds it as a subview in stacking order,
 * and last activates one batch of size and position constraints. Images are looked up by name
 * through MivoResource, and the learn-more title comes from its localized strings.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerDefaultOverlay.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <initializer_list>
#include <vector>

namespace velotra {

namespace {
// Each corner control sits this far in from its two nearest edges; the trailing and bottom
// constraints take it negated.
constexpr double kPad = MivoVideoPlayerOverlayDefaultPadding;

// Returns a square button of side size with its normal image and, when selected is not null, a
// second image for the selected state (play/pause, volume on/muted); fullscreen passes nullptr and
// keeps one image.
std::shared_ptr<platform::Button> imageButton(double size, const char* normal, const char* selected) {
    auto button = std::make_shared<platform::Button>(platform::Rect::make(0, 0, size, size));
    button->setImage(MivoVideoPlayerDefaultOverlay::imageNamed(normal), platform::ControlState::Normal);
    if (selected) button->setImage(MivoVideoPlayerDefaultOverlay::imageNamed(selected), platform::ControlState::Selected);
    return button;
}
}  // namespace

// Construction alone leaves the view without controls; they only exist once initializeUI has run,
// so callers go through create.
std::shared_ptr<MivoVideoPlayerDefaultOverlay> MivoVideoPlayerDefaultOverlay::create(platform::Rect frame) {
    auto overlay = std::make_shared<MivoVideoPlayerDefaultOverlay>(frame);
    overlay->initializeUI();
    return overlay;
}

std::shared_ptr<platform::Image> MivoVideoPlayerDefaultOverlay::imageNamed(const std::string& name) {
    return MivoResource::imageWithName(name);
}

void MivoVideoPlayerDefaultOverlay::initializeUI() {
    setBackgroundColor(platform::Color{0, 0, 0, 0.3});

    playButton = imageButton(60, "play", "pause");
    addSubview(playButton);

    remainingTimeLabel = std::make_shared<platform::Label>(platform::Rect::make(0, 0, 24, 24));
    // A radius of half the 24-point side, with clipping on, makes the badge's background a circle.
    remainingTimeLabel->layer()->cornerRadius = 12;
    remainingTimeLabel->setClipsToBounds(true);
    remainingTimeLabel->setBackgroundColor(platform::Color{0, 0, 0, static_cast<double>(0.55f)});
    remainingTimeLabel->setTextColor(platform::Color{1, 1, 1, 1});
    remainingTimeLabel->setFont(platform::Font::boldSystem(13));
    remainingTimeLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(remainingTimeLabel);

    fullscreenButton = imageButton(30, "fullscreen", nullptr);
    addSubview(fullscreenButton);

    muteButton = imageButton(30, "volume_on", "volume_muted");
    addSubview(muteButton);

    // Hidden at creation; it shares the bottom-right corner with fullscreen and is shown there for
    // the fullscreen mode.
    learnMoreButton = std::make_shared<platform::Button>(platform::Rect::make(0, 0, 90, 40));
    learnMoreButton->setHidden(true);
    learnMoreButton->setTitle(MivoResource::localizedString("more"), platform::ControlState::Normal);
    learnMoreButton->setTitleColor(platform::Color{1, 1, 1, 1}, platform::ControlState::Normal);
    learnMoreButton->titleLabel()->setFont(platform::Font::system(13));
    learnMoreButton->setBackgroundColor(platform::Color{0, 0, 0, 0.5});
    learnMoreButton->layer()->borderWidth = 2.0;
    learnMoreButton->layer()->borderColor = platform::Color{1, 1, 1, 1};
    learnMoreButton->layer()->cornerRadius = 6.0;
    addSubview(learnMoreButton);

    // Each control keeps the size it was built with.
    std::vector<std::shared_ptr<platform::LayoutConstraint>> constraints;
    // Reads each view's built frame size before any layout has run and pins width and height to
    // it; autoresizing-mask translation is switched off first so the frame does not add
    // constraints of its own alongside these.
    const auto keepSize = [&constraints](const std::shared_ptr<platform::View>& view) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        const platform::Size size = view->frame().size;
        constraints.push_back(view->widthAnchor().constraintEqualToConstant(size.width));
        constraints.push_back(view->heightAnchor().constraintEqualToConstant(size.height));
    };
    for (const std::shared_ptr<platform::View>& view : std::initializer_list<std::shared_ptr<platform::View>>{
             playButton, remainingTimeLabel, fullscreenButton, muteButton, learnMoreButton})
        keepSize(view);
    // Worked through a 320 x 180 overlay with a padding of 10: play centres at (130, 60); the
    // badge ends at x 310, so it starts at 286, top 10; fullscreen lands at (280, 140); mute at
    // (10, 140); learn more, 90 x 40, at (220, 130).
    constraints.insert(constraints.end(), {
        playButton->centerXAnchor().constraintEqualTo(centerXAnchor()),
        playButton->centerYAnchor().constraintEqualTo(centerYAnchor()),
        remainingTimeLabel->trailingAnchor().constraintEqualTo(trailingAnchor(), -kPad),
        remainingTimeLabel->topAnchor().constraintEqualTo(topAnchor(), kPad),
        fullscreenButton->trailingAnchor().constraintEqualTo(trailingAnchor(), -kPad),
        fullscreenButton->bottomAnchor().constraintEqualTo(bottomAnchor(), -kPad),
        muteButton->leadingAnchor().constraintEqualTo(leadingAnchor(), kPad),
        muteButton->bottomAnchor().constraintEqualTo(bottomAnchor(), -kPad),
        learnMoreButton->trailingAnchor().constraintEqualTo(trailingAnchor(), -kPad),
        learnMoreButton->bottomAnchor().constraintEqualTo(bottomAnchor(), -kPad),
    });
    // All constraints are activated together, after every control is a subview, because each one
    // relates a control to this view.
    platform::LayoutConstraint::activate(constraints);
}

}  // namespace velotra
