#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velotra::platform {

/// Control states, combinable with |.
enum class ControlState : std::uint32_t { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
constexpr ControlState operator|(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

/// Control events, combinable with |.
enum class ControlEvent : std::uint32_t {
    TouchDown = 1u << 0,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    PrimaryActionTriggered = 1u << 13,
    AllEvents = 0xFFFFFFFFu,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool intersects(ControlEvent a, ControlEvent b) {
    return (static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b)) != 0;
}

/// A view that sends actions to targets on events (buttons, page controls).
/// Interaction is on. A target is held weakly and known by its identity and
/// an action name: adding the same target and action for an event twice keeps
/// one. A tap (GestureRecognizer::sendTap) on an enabled control sends
/// touch-down, then touch-up-inside and primary-action-triggered.
class VELOTRAPLATFORM_EXPORT Control : public View {
public:
    using Handler = std::function<void(Control& sender)>;

    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    /// The current state: normal, or the combination of highlighted, disabled and selected.
    ControlState state() const;

    /// addTarget:action:forControlEvents: — `target` may be null (the handler
    /// then always runs); an expired target's actions are skipped.
    void addTarget(const std::shared_ptr<void>& target, const std::string& action, Handler handler,
                   ControlEvent events);
    /// A target-less action (addAction:forControlEvents:).
    void addAction(const std::string& action, Handler handler, ControlEvent events) {
        addTarget(nullptr, action, std::move(handler), events);
    }
    /// removeTarget:action:forControlEvents: — an empty action removes every action of the target.
    void removeTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvent events);
    /// The action names registered for `target` and `event`, in order.
    std::vector<std::string> actions(const std::shared_ptr<void>& target, ControlEvent event) const;
    std::size_t targetActionCount() const { return targets_.size(); }

    /// sendActionsForControlEvents: — runs every action registered for any of
    /// the events, in the order they were added.
    void sendActions(ControlEvent events);

    bool handleTap(Point point) override;

private:
    struct Entry {
        std::weak_ptr<void> target;
        const void* identity;
        bool hasTarget;
        std::string action;
        Handler handler;
        ControlEvent event;
    };
    std::vector<Entry> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace velotra::platform
