#pragma once

#include <VelotraPlatformExport.h>

#include "platform/UI/ViewController.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

/// An alert with actions. Tests (and the demo) choose an action with
/// `triggerAction`, which dismisses the alert and then runs the handler.
class VELOTRAPLATFORM_EXPORT AlertController : public ViewController {
public:
    enum class Style { ActionSheet = 0, Alert = 1 };
    struct Action {
        enum class Style { Default = 0, Cancel = 1, Destructive = 2 };
        std::string title;
        Style style = Style::Default;
        std::function<void()> handler;
        bool enabled = true;
    };

    AlertController(std::optional<std::string> title, std::optional<std::string> message, Style style = Style::Alert)
        : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {}

    const std::optional<std::string>& alertTitle() const { return alertTitle_; }
    const std::optional<std::string>& message() const { return message_; }
    Style preferredStyle() const { return style_; }
    void addAction(Action action) { actions_.push_back(std::move(action)); }
    const std::vector<Action>& actions() const { return actions_; }

    /// Test hook: the user picks action `index` (ignored when out of range or
    /// disabled). The alert dismisses itself; the handler runs when the
    /// dismissal completes (on a later turn when it was not presented).
    void triggerAction(std::size_t index);

private:
    std::optional<std::string> alertTitle_;
    std::optional<std::string> message_;
    Style style_;
    std::vector<Action> actions_;
};

}  // namespace velotra::platform
