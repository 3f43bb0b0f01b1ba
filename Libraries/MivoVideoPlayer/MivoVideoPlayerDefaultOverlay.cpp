#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerDefaultOverlay.h>

#include <velotra/core/Lib/Resource/MivoResource.h>

namespace velotra {

namespace {
constexpr double kPad = MivoVideoPlayerOverlayDefaultPadding;

std::shared_ptr<platform::Button> imageButton(double size, const char* normal, const char* selected) {
    auto button = std::make_shared<platform::Button>(platform::Rect::make(0, 0, size, size));
    button->setImage(MivoVideoPlayerDefaultOverlay::imageNamed(normal), platform::ControlState::Normal);
    if (selected) button->setImage(MivoVideoPlayerDefaultOverlay::imageNamed(selected), platform::ControlState::Selected);
    return button;
}
}  // namespace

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
}

void MivoVideoPlayerDefaultOverlay::layoutSubviews() {
    MivoVideoPlayerOverlay::layoutSubviews();
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    auto place = [](const std::shared_ptr<platform::View>& view, auto x, auto y) {
        if (!view) return;
        const platform::Size size = view->frame().size;
        view->setCenter(platform::Point{x(size.width), y(size.height)});
    };
    const auto middleX = [W](double) { return W / 2; };
    const auto middleY = [H](double) { return H / 2; };
    const auto right = [W](double w) { return W - w / 2 - kPad; };
    const auto left = [](double w) { return w / 2 + kPad; };
    const auto top = [](double h) { return h / 2 + kPad; };
    const auto bottom = [H](double h) { return H - h / 2 - kPad; };
    place(playButton, middleX, middleY);
    place(remainingTimeLabel, right, top);
    place(fullscreenButton, right, bottom);
    place(muteButton, left, bottom);
    place(learnMoreButton, right, bottom);
}

}  // namespace velotra
