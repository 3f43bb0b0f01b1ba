/*
 * Runs layer animations as clock-driven records, nested transactions, and a layer tree with
 * key-path access to animatable properties. addAnimation stamps a begin time and start value, then
 * posts an end callback to the main run loop. presentationValue interpolates from those stamps,
 * newest animation first. Transactions keep parallel stacks of disable flags and completion
 * blocks, one entry per begin, popped by commit.
 */
#include <velotra/platform/UI/Layer.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/LayerAnimation.h>

#include <algorithm>
#include <chrono>

namespace velotra::platform {

// MARK: LayerAnimation

std::shared_ptr<LayerAnimation> LayerAnimation::basic(std::string keyPath) {
    auto animation = std::make_shared<LayerAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

double LayerAnimation::progress() const {
    // Not yet added to a layer gives 0. A zero, negative or NaN duration fails this test and
    // counts as finished.
    if (!begin_) return 0;
    if (!(duration > 0)) return 1;
    auto elapsed = Services::clock()->monotonicNow() - *begin_;
    double seconds = std::chrono::duration<double>(elapsed).count();
    // E.g. 0.1 s into a 0.25 s animation gives 0.4; past the end it stays 1.
    return std::clamp(seconds / duration, 0.0, 1.0);
}

// MARK: Transaction

namespace {
// Both stacks gain one entry per begin and lose one per commit, so their sizes track depth.
struct TransactionState {
    int depth = 0;
    std::vector<bool> disable;
    std::vector<std::function<void()>> completions;
};
TransactionState& transaction() {
    static TransactionState state;  // main thread only
    return state;
}
}  // namespace

void Transaction::begin() {
    auto& t = transaction();
    ++t.depth;
    // A nested transaction inherits the enclosing disable flag; the outermost starts enabled.
    t.disable.push_back(t.disable.empty() ? false : t.disable.back());
    t.completions.emplace_back();
}

void Transaction::commit() {
    auto& t = transaction();
    // An unbalanced commit is ignored instead of popping empty stacks.
    if (t.depth == 0) return;
    --t.depth;
    t.disable.pop_back();
    auto completion = std::move(t.completions.back());
    t.completions.pop_back();
    // The completion runs on a later run-loop turn, never inside commit.
    if (completion) RunLoop::main().post(std::move(completion));
}

void Transaction::setDisableActions(bool disable) {
    auto& t = transaction();
    // Outside any transaction the flag is dropped and disableActions reads false.
    if (!t.disable.empty()) t.disable.back() = disable;
}

bool Transaction::disableActions() {
    auto& t = transaction();
    return !t.disable.empty() && t.disable.back();
}

void Transaction::setCompletionBlock(std::function<void()> block) {
    auto& t = transaction();
    if (!t.completions.empty()) t.completions.back() = std::move(block);
}

void Transaction::withActionsDisabled(const std::function<void()>& changes) {
    begin();
    setDisableActions(true);
    // The destructor commits even if changes throws, keeping begin and commit balanced.
    struct Commit {
        ~Commit() { Transaction::commit(); }
    } commit;
    if (changes) changes();
}

// MARK: Layer

Layer::~Layer() = default;

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // Holds a reference so detaching from the old parent, possibly this one, cannot destroy the
    // layer before reinsertion.
    auto keep = layer;
    layer->removeFromSuperlayer();
    // Clamped after detaching, since a move within this parent shrinks the list first; an
    // out-of-range index appends.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = weak_from_this();
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    if (!parent) return;
    auto& list = parent->sublayers_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }), list.end());
    superlayer_.reset();
}

void Layer::addAnimation(const std::shared_ptr<LayerAnimation>& animation, const std::string& key) {
    if (!animation) return;
    // Sampled before the old animation under this key is removed, so a replacement starts from the
    // value on screen.
    auto start = presentationValue(animation->keyPath);
    removeAnimation(key);
    animation->begin_ = Services::clock()->monotonicNow();
    // fromValue wins, then the on-screen value; an unknown key path starts from 0.
    animation->startValue_ = animation->fromValue.value_or(start.value_or(0));
    animations_.emplace_back(key, animation);
    std::weak_ptr<Layer> weak = weak_from_this();
    std::weak_ptr<LayerAnimation> weakAnimation = animation;
    // Weak captures: a pending callback keeps neither the layer nor the animation alive.
    auto ended = [weak, weakAnimation, key] {
        auto self = weak.lock();
        auto animation = weakAnimation.lock();
        if (!self || !animation) return;
        auto it = std::find_if(self->animations_.begin(), self->animations_.end(),
                               [&](const auto& entry) { return entry.second == animation; });
        if (it == self->animations_.end()) return;  // removed meanwhile: it already stopped
        // A held animation stays listed and keeps its end value, yet still reports didStop(true).
        if (animation->removedOnCompletion) self->animations_.erase(it);
        if (animation->didStop) animation->didStop(true);
    };
    // A non-positive duration ends on the next turn.
    if (animation->duration > 0)
        RunLoop::main().postAfter(seconds(animation->duration), ended);
    else
        RunLoop::main().post(ended);
}

void Layer::removeAnimation(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& e) { return e.first == key; });
    if (it == animations_.end()) return;
    auto animation = it->second;
    animations_.erase(it);
    // Only an animation removed before its end reports didStop(false), on a later turn.
    if (animation->didStop && !animation->hasEnded())
        RunLoop::main().post([animation] { animation->didStop(false); });
}

void Layer::removeAllAnimations() {
    while (!animations_.empty()) removeAnimation(animations_.front().first);
}

std::shared_ptr<LayerAnimation> Layer::animation(const std::string& key) const {
    for (const auto& [k, a] : animations_)
        if (k == key) return a;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : animations_) keys.push_back(entry.first);
    return keys;
}

std::optional<double> Layer::modelValue(const std::string& keyPath) const {
    if (keyPath == "opacity") return opacity;
    if (keyPath == "cornerRadius") return cornerRadius;
    if (keyPath == "borderWidth") return borderWidth;
    if (keyPath == "shadowOpacity") return shadowOpacity;
    if (keyPath == "transform.scale" || keyPath == "transform.scale.x") return transform.a;
    if (keyPath == "transform.scale.y") return transform.d;
    return std::nullopt;
}

void Layer::setModelValue(const std::string& keyPath, double value) {
    // Unknown key paths are ignored. transform.scale replaces the whole transform with
    // AffineTransform::scale; the .x and .y forms set one component.
    if (keyPath == "opacity") opacity = value;
    else if (keyPath == "cornerRadius") cornerRadius = value;
    else if (keyPath == "borderWidth") borderWidth = value;
    else if (keyPath == "shadowOpacity") shadowOpacity = value;
    else if (keyPath == "transform.scale") transform = AffineTransform::scale(value, value);
    else if (keyPath == "transform.scale.x") transform.a = value;
    else if (keyPath == "transform.scale.y") transform.d = value;
}

std::optional<double> Layer::presentationValue(const std::string& keyPath) const {
    auto model = modelValue(keyPath);
    // The newest animation of the key path that is running (or holds its end value) decides.
    for (auto it = animations_.rbegin(); it != animations_.rend(); ++it) {
        const auto& a = *it->second;
        if (a.keyPath != keyPath) continue;
        double p = a.progress();
        // A nil toValue targets the current model value, so later model changes move the target.
        double to = a.toValue.value_or(model.value_or(0));
        if (p >= 1) {
            // An ended removable animation still awaiting its callback is skipped, letting an
            // older one or the model decide.
            if (a.removedOnCompletion) continue;
            return to;
        }
        // Linear: from 1 toward 0.5 at progress 0.5 gives 0.75.
        return a.startValue_ + (to - a.startValue_) * p;
    }
    return model;
}

bool Layer::hasRunningAnimation() const {
    for (const auto& entry : animations_)
        if (!entry.second->hasEnded()) return true;
    return false;
}

// MARK: ShapeLayer

std::optional<double> ShapeLayer::modelValue(const std::string& keyPath) const {
    if (keyPath == "strokeEnd") return strokeEnd;
    if (keyPath == "strokeStart") return strokeStart;
    if (keyPath == "lineWidth") return lineWidth;
    // Unmatched key paths fall back to the base layer's, so shape layers also animate opacity.
    return Layer::modelValue(keyPath);
}

void ShapeLayer::setModelValue(const std::string& keyPath, double value) {
    if (keyPath == "strokeEnd") strokeEnd = value;
    else if (keyPath == "strokeStart") strokeStart = value;
    else if (keyPath == "lineWidth") lineWidth = value;
    else Layer::setModelValue(keyPath, value);
}

}  // namespace velotra::platform
