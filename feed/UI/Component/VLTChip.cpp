/*
 * A rounded toggle button whose selection flips on each tap and whose content insets are
 * recomputed after every title or image change. create() builds the object and only then runs
 * initialize(), because initialize() calls shared_from_this(), which needs an owning shared_ptr to
 * exist already. The three-argument colour, title-colour and icon setters each fan out to the
 * normal, highlighted and selected states in that order. Of all the setters, only the title and
 * image ones touch the insets.
 */
#include <velotra/feed/UI/Component/VLTChip.h>

#include <velotra/core/Lib/Resource/MivoResourceExtensions.h>

namespace velotra {

using platform::ControlState;
using platform::EdgeInsets;

std::shared_ptr<VLTChip> VLTChip::create(platform::Rect frame) {
    auto chip = std::make_shared<VLTChip>(frame);
    chip->initialize();
    return chip;
}

std::shared_ptr<VLTChip> VLTChip::createWithTitle(const std::string& title) {
    auto chip = create();
    chip->setTitle(title);
    return chip;
}

VLTChip::VLTChip(platform::Rect frame) : Button(frame) {}

void VLTChip::initialize() {
    layer()->cornerRadius = 8;
    setClipsToBounds(true);
    titleLabel()->setFont(platform::Font::system(14));
    // The tap closure holds the chip only weakly, so registering it does not keep the chip alive,
    // and a tap that arrives after the chip is gone does nothing.
    std::weak_ptr<VLTChip> weak = std::static_pointer_cast<VLTChip>(shared_from_this());
    addTarget(shared_from_this(), "handleClick",
              [weak](platform::Control&) {
                  if (auto chip = weak.lock()) chip->handleClick();
              },
              platform::ControlEvent::TouchUpInside);
}

void VLTChip::handleClick() { setSelected(!isSelected()); }

void VLTChip::setTitle(std::optional<std::string> title) { setTitle(std::move(title), ControlState::Normal); }

void VLTChip::setTitle(std::optional<std::string> title, ControlState state) {
    Button::setTitle(std::move(title), state);
    updateInsets();
}

void VLTChip::setImage(std::shared_ptr<platform::Image> image, ControlState state) {
    Button::setImage(std::move(image), state);
    updateInsets();
}

void VLTChip::setBackgroundColor(const platform::Color& color, ControlState state) {
    setBackgroundImage(imageWithColor(color), state);
}

void VLTChip::setBackgroundColor(const platform::Color& normal, const platform::Color& highlighted,
                                 const platform::Color& selected) {
    setBackgroundColor(normal, ControlState::Normal);
    setBackgroundColor(highlighted, ControlState::Highlighted);
    setBackgroundColor(selected, ControlState::Selected);
}

void VLTChip::setTitleColor(const platform::Color& normal, const platform::Color& highlighted,
                            const platform::Color& selected) {
    Button::setTitleColor(normal, ControlState::Normal);
    Button::setTitleColor(highlighted, ControlState::Highlighted);
    Button::setTitleColor(selected, ControlState::Selected);
}

void VLTChip::setIcon(std::shared_ptr<platform::Image> normal, std::shared_ptr<platform::Image> highlighted,
                      std::shared_ptr<platform::Image> selected) {
    setImage(std::move(normal), ControlState::Normal);
    setImage(std::move(highlighted), ControlState::Highlighted);
    setImage(std::move(selected), ControlState::Selected);
}

void VLTChip::updateInsets() {
    // Runs after every setTitle and setImage, so the insets follow whether an image is present at
    // that moment. For example, adding an icon moves the left content inset from 12 to 8 and
    // shifts the title 4 points right, with left 4 and right -4.
    if (currentImage()) {
        setContentEdgeInsets(EdgeInsets{8, 8, 8, 12});
        setTitleEdgeInsets(EdgeInsets{0, 4, 0, -4});
    } else {
        setContentEdgeInsets(EdgeInsets{8, 12, 8, 12});
    }
}

}  // namespace velotra
