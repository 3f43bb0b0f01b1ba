#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/ViewController.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

/// An alert with actions. Headless: the user's choice comes from the system;
/// when the user picks an enabled action, the alert dismisses itself and the
/// action's handler runs once the dismissal completes. Main thread only.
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

private:
    std::optional<std::string> alertTitle_;
    std::optional<std::string> message_;
    Style style_;
    std::vector<Action> actions_;
};

}  // namespace velotra::platform
