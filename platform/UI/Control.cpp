/*
 * Stores a control's flags and its target-action entries, one per single event bit, and runs the
 * matching handlers in the order they were added; a tap sends touch-down before the touch-up
 * events.
 */
#include <velotra/platform/UI/Control.h>

#include <algorithm>

namespace velotra::platform {

ControlState Control::state() const {
    auto s = ControlState::Normal;
    if (highlighted_) s = s | ControlState::Highlighted;
    if (!enabled_) s = s | ControlState::Disabled;
    if (selected_) s = s | ControlState::Selected;
    return s;
}

void Control::addTarget(const std::shared_ptr<void>& target, const std::string& action, Handler handler,
                        ControlEvent events) {
    if (!handler) return;
    // Walks all 32 bits (the shift reaches 0 after bit 31), so AllEvents gives one entry per bit.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        auto event = static_cast<ControlEvent>(bit);
        if (!intersects(events, event)) continue;
        // The first handler for a target, action and event is kept; later ones for the same three
        // are dropped.
        bool known = std::any_of(targets_.begin(), targets_.end(), [&](const Entry& e) {
            return e.identity == target.get() && e.action == action && e.event == event;
        });
        if (!known) targets_.push_back(Entry{target, target.get(), target != nullptr, action, handler, event});
    }
}

void Control::removeTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvent events) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [&](const Entry& e) {
                                      // An empty action matches every action of the target; a null
                                      // target matches only target-less entries.
                                      return e.identity == target.get() && (action.empty() || e.action == action) &&
                                             intersects(events, e.event);
                                  }),
                   targets_.end());
}

std::vector<std::string> Control::actions(const std::shared_ptr<void>& target, ControlEvent event) const {
    std::vector<std::string> out;
    for (const auto& e : targets_)
        if (e.identity == target.get() && intersects(event, e.event)) out.push_back(e.action);
    return out;
}

void Control::sendActions(ControlEvent events) {
    auto keep = weak_from_this().lock();
    // Copies the table so handlers may add or remove targets without invalidating this loop; keep
    // holds the control alive meanwhile.
    auto entries = targets_;
    for (const auto& e : entries) {
        if (!intersects(events, e.event)) continue;
        std::shared_ptr<void> target = e.target.lock();
        if (e.hasTarget && !target) continue;
        e.handler(*this);
    }
}

bool Control::handleTap(Point) {
    // Returning false lets the tap dispatch continue to the superview and its recognisers.
    if (!enabled_) return false;
    sendActions(ControlEvent::TouchDown);
    sendActions(ControlEvent::TouchUpInside | ControlEvent::PrimaryActionTriggered);
    return true;
}

}  // namespace velotra::platform
