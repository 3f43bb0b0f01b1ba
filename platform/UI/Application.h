#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/URL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velotra::testing {
class ApplicationTestAccess;
}

namespace velotra::platform {

class ViewController;
class Window;

/// Notification names the application posts (object: the application).
namespace application_notification {
inline constexpr const char* kWillResignActive = "ApplicationWillResignActiveNotification";
inline constexpr const char* kDidEnterBackground = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kWillEnterForeground = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kDidBecomeActive = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kDeviceOrientationDidChange = "DeviceOrientationDidChangeNotification";
}  // namespace application_notification

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

/// The device's physical orientation (the phone's numbering).
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

/// The application object: state, background tasks, key window, status bar,
/// orientation, opening URLs and the top view controller. One instance,
/// installed through Application::shared(); main thread only.
///
/// Opening URLs: the Linux default opens nothing by itself. Every open is
/// recorded (openedURLs, the latest few) and logged in one line; an http or https URL is handed
/// to the desktop's opener (xdg-open, through an argument vector, never a
/// shell) only when a desktop session is present ($DISPLAY or $WAYLAND_DISPLAY).
class VELOTRAPLATFORM_EXPORT Application : public std::enable_shared_from_this<Application> {
public:
    using BackgroundTaskIdentifier = std::uint64_t;
    static constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// sharedApplication: the one application, the Linux default made on
    /// first use. Thread-safe to reach; used on the main thread.
    static std::shared_ptr<Application> shared();
    /// Installs `application` as the shared one (a host's or a test's
    /// subclass); null puts a fresh default back at the next shared().
    static void setShared(std::shared_ptr<Application> application);

    // MARK: State

    /// The state the system last moved the application to (it starts active);
    /// each move posts the matching notifications in the phone's order.
    ApplicationState applicationState() const { return state_; }

    // MARK: Background tasks

    /// beginBackgroundTaskWithExpirationHandler: — a new identifier (never kInvalidBackgroundTask).
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    /// Ends a task once; an unknown or invalid identifier is a no-op.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    std::size_t activeBackgroundTaskCount() const { return tasks_.size(); }

    // MARK: Windows and the status bar

    std::shared_ptr<Window> keyWindow() const { return keyWindow_; }
    void setKeyWindow(const std::shared_ptr<Window>& window);
    double statusBarHeight() const { return statusBarHeight_; }
    void setStatusBarHeight(double height) { statusBarHeight_ = height; }
    /// The orientation the system last reported (posting the did-change notification).
    DeviceOrientation deviceOrientation() const { return orientation_; }
    /// Reports the device's orientation, as the phone's system does, and
    /// posts the did-change notification. Portrait until reported: a Linux
    /// host whose window is wider than tall (a desktop window) reports a
    /// landscape orientation, so that what follows the device's orientation
    /// (the interstitial dialog) takes its landscape form.
    void setDeviceOrientation(DeviceOrientation orientation);

    // MARK: URLs

    /// http and https, and every scheme a host registered.
    bool canOpenURL(const URL& url) const;
    /// Registers a scheme that canOpenURL answers for (lower case compared).
    void registerURLScheme(const std::string& scheme);
    /// openURL:options:completionHandler: — the completion, when given, gets
    /// the answer of openURL on a later run-loop turn.
    void openURL(const URL& url, const std::map<std::string, std::string>& options = {},
                 std::function<void(bool)> completion = {});
    /// openURL: (synchronous) — records, logs, hands http/https to the
    /// desktop when there is one; answers canOpenURL.
    bool openURL(const URL& url, bool synchronous);
    /// How many of the latest opened URLs openedURLs keeps.
    static constexpr std::size_t kKeptOpenedURLs = 64;
    /// The latest URLs opened (at most kKeptOpenedURLs), oldest first.
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // MARK: Controllers

    /// The controller on top: from the key window's root, a tab bar
    /// controller moves to its selected controller, a navigation controller
    /// to its visible controller, any other controller to the one it
    /// presents; the walk stops where the next step finds none.
    std::shared_ptr<ViewController> topViewController() const;

protected:
    /// Hands an http(s) URL to the desktop's opener; false when none ran.
    virtual bool openOnDesktop(const URL& url);

private:
    friend class testing::ApplicationTestAccess;
    void post(const char* name);

    ApplicationState state_ = ApplicationState::Active;
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    std::size_t invalidEnds_ = 0;  // endBackgroundTask calls that named no running task (tests read it)
    std::shared_ptr<Window> keyWindow_;
    double statusBarHeight_ = 47;
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
    std::set<std::string> schemes_;
    std::vector<std::string> opened_;
};

}  // namespace velotra::platform
