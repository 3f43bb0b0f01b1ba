/*
 * Stores each per-state value of a button in a map keyed by the state's bits, and resolves the
 * current state through one fallback lookup. Every title, colour or image setter and every state
 * change calls refresh. Refresh pushes the resolved values into the title label and image view
 * when they exist, then invalidates the intrinsic size. Both subviews are made on first request;
 * until the label exists, the title is measured with a throwaway label of the same font. Layout
 * centres image and title side by side in the content rect.
 */
#include <velotra/platform/UI/Button.h>

#include <algorithm>

namespace velotra::platform {
namespace {
std::uint32_t key(ControlState state) {
    return static_cast<std::uint32_t>(state);
}
}  // namespace

Button::Button(Type type) : type_(type) {}

Button::Button(Rect frame, Type type) : Control(frame), type_(type) {}

// Resolves a state in order: its exact entry; else the first of Disabled, Selected, Highlighted
// whose bit it holds and that has an entry; else Normal's. For example, Selected plus Highlighted
// with only a Selected entry gets Selected's value.
template <class T>
std::optional<T> Button::lookup(const std::map<std::uint32_t, T>& table, ControlState state) {
    // An entry stored as empty counts as found, so setting no title for a state stops the fallback
    // rather than reaching Normal.
    if (auto it = table.find(key(state)); it != table.end()) return it->second;
    // A combined state falls back to its single states, then to normal.
    for (auto single : {ControlState::Disabled, ControlState::Selected, ControlState::Highlighted}) {
        if ((key(state) & key(single)) == 0) continue;
        if (auto it = table.find(key(single)); it != table.end()) return it->second;
    }
    if (auto it = table.find(key(ControlState::Normal)); it != table.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    titles_[key(state)] = std::move(title);
    refresh();
}
std::optional<std::string> Button::title(ControlState state) const {
    // An attributed title wins, and its plain string is the title.
    if (auto attributed = attributedTitle(state)) return attributed->string();
    return lookup(titles_, state).value_or(std::nullopt);
}
void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    attributedTitles_[key(state)] = std::move(title);
    refresh();
}
std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
    return lookup(attributedTitles_, state).value_or(std::nullopt);
}
void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    titleColors_[key(state)] = color;
    refresh();
}
std::optional<Color> Button::titleColor(ControlState state) const {
    return lookup(titleColors_, state).value_or(std::nullopt);
}
void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
    images_[key(state)] = std::move(image);
    refresh();
}
std::shared_ptr<Image> Button::image(ControlState state) const {
    return lookup(images_, state).value_or(nullptr);
}
void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
    backgroundImages_[key(state)] = std::move(image);
}
std::shared_ptr<Image> Button::backgroundImage(ControlState state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        // It uses the same font as the probe in intrinsicContentSize, so the size does not jump
        // when the label is made.
        titleLabel_->setFont(Font::system(15));
        addSubview(titleLabel_);
        refresh();
    }
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Index 0 puts the image view behind every other subview, the title label included.
        insertSubview(imageView_, 0);
        refresh();
    }
    return imageView_;
}

void Button::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    refresh();
}
void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    refresh();
}
void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    refresh();
}

void Button::refresh() {
    if (titleLabel_) {
        if (auto attributed = attributedTitle(state()))
            titleLabel_->setAttributedText(attributed);
        else
            titleLabel_->setText(title(state()));
        // Without a resolved colour, the label keeps whatever colour it had.
        if (auto color = titleColor(state())) titleLabel_->setTextColor(*color);
    }
    if (imageView_) imageView_->setImage(image(state()));
    invalidateIntrinsicContentSize();
}

Size Button::intrinsicContentSize() const {
    Size titleSize;
    if (titleLabel_) {
        titleSize = titleLabel_->intrinsicContentSize();
    } else if (auto t = title(state())) {
        Label probe;
        probe.setFont(Font::system(15));
        probe.setText(t);
        titleSize = probe.intrinsicContentSize();
    }
    Size imageSize;
    if (auto img = image(state())) imageSize = img->size;
    // For example, a 20 by 20 image, a 60 by 18 title and insets of 4 on every side give 88 by 28.
    return Size{imageSize.width + titleSize.width + contentInsets_.left + contentInsets_.right,
                std::max(imageSize.height, titleSize.height) + contentInsets_.top + contentInsets_.bottom};
}

Size Button::sizeThatFits(Size) const {
    return intrinsicContentSize();
}

void Button::layoutSubviews() {
    Rect content = Rect{{}, bounds().size}.inset(contentInsets_);
    Size imageSize = imageView_ && imageView_->image() ? imageView_->image()->size : Size{};
    Size titleSize = titleLabel_ ? titleLabel_->intrinsicContentSize() : Size{};
    // Centres the row. For example, content 100 wide with image 20 and title 60 puts x at minX
    // plus 10, and the title starts 30 past minX.
    double x = content.minX() + (content.width() - imageSize.width - titleSize.width) / 2;
    if (imageView_)
        imageView_->setFrame(
            Rect{{x, content.minY() + (content.height() - imageSize.height) / 2}, imageSize}.inset(imageInsets_));
    if (titleLabel_)
        titleLabel_->setFrame(Rect{{x + imageSize.width, content.minY() + (content.height() - titleSize.height) / 2},
                                   titleSize}
                                  .inset(titleInsets_));
}

std::string Button::describeContent() const {
    std::string out;
    if (auto t = title(state())) out += "title=\"" + *t + "\"";
    // The space separates only when a title was written.
    if (auto img = image(state()); img && !img->name.empty()) out += (out.empty() ? "" : " ") + ("image=" + img->name);
    if (isSelected()) out += " selected";
    if (!isEnabled()) out += " disabled";
    return out;
}

}  // namespace velotra::platform
