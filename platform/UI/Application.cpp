#include <velotra/platform/UI/Application.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/RunLoop/ThrottledLog.h>
#include <velotra/platform/Services/FactsGeneration.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/TabBarController.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace velotra::platform {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isWeb(const URL& url) {
    auto scheme = lower(url.scheme());
    return scheme == "http" || scheme == "https";
}

bool hasDesktop() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

Application::Application() = default;
Application::~Application() = default;

namespace {
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
// Lives for the process (never destroyed at exit): a thread of the kit or a
// host's exit handler may still reach the application while the process ends.
std::shared_ptr<Application>& sharedSlot() {
    static auto* s = new std::shared_ptr<Application>();
    return *s;
}
}  // namespace

std::shared_ptr<Application> Application::shared() {
    std::lock_guard lock(sharedMutex());
    auto& s = sharedSlot();
    if (!s) s = std::make_shared<Application>();
    return s;
}

void Application::setShared(std::shared_ptr<Application> application) {
    {
        std::lock_guard lock(sharedMutex());
        sharedSlot().swap(application);
        facts::changed();
    }
    // The former application goes here, outside the lock: its windows and
    // controllers may reach the application as they go.
}

void Application::post(const char* name) {
    NotificationCenter::defaultCenter().post(name, shared_from_this());
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    auto id = nextTask_++;
    tasks_.emplace(id, std::move(expirationHandler));
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    if (tasks_.erase(identifier) == 0) ++invalidEnds_;
}

void Application::setDeviceOrientation(DeviceOrientation orientation) {
    orientation_ = orientation;
    post(application_notification::kDeviceOrientationDidChange);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    keyWindow_ = window;
}

bool Application::canOpenURL(const URL& url) const {
    return isWeb(url) || schemes_.count(lower(url.scheme())) > 0;
}

void Application::registerURLScheme(const std::string& scheme) {
    if (!scheme.empty()) schemes_.insert(lower(scheme));
}

void Application::openURL(const URL& url, const std::map<std::string, std::string>&,
                          std::function<void(bool)> completion) {
    bool opened = openURL(url, true);
    if (completion) RunLoop::main().post([completion = std::move(completion), opened] { completion(opened); });
}

bool Application::openURL(const URL& url, bool) {
    if (opened_.size() >= kKeptOpenedURLs) opened_.erase(opened_.begin());
    opened_.push_back(url.absoluteString());
    bool handedOn = isWeb(url) && hasDesktop() && openOnDesktop(url);
    // The query and fragment may carry a user's identifiers: only the rest is logged.
    const std::string& text = url.absoluteString();
    const std::string_view shown = std::string_view(text).substr(0, text.find_first_of("?#"));
    // A page may ask for URLs without end: at most one line a second.
    static ThrottledLog opened;
    opened.write(std::string("Open URL ") + (handedOn ? "(desktop): " : "(recorded): ") + log::excerpt(shown));
    return canOpenURL(url);
}

bool Application::openOnDesktop(const URL& url) {
    std::string program = "xdg-open";
    std::string argument = url.absoluteString();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the child without blocking the main thread. When the system
    // refuses a thread, the opener is left to end unreaped (it was started:
    // the URL was handed on) rather than the refusal escaping to the caller.
    try {
        std::thread([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }).detach();
    } catch (const std::system_error& e) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == 0)
            log::write(std::string("Open URL: the desktop opener is not waited for: ") + e.what());
    }
    return true;
}

std::shared_ptr<ViewController> Application::topViewController() const {
    if (!keyWindow_) return nullptr;
    auto current = keyWindow_->rootViewController();
    while (current) {
        std::shared_ptr<ViewController> next;
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(current))
            next = tab->selectedViewController();
        else if (auto nav = std::dynamic_pointer_cast<NavigationController>(current))
            next = nav->visibleViewController();
        else
            next = current->presentedViewController();
        if (!next) break;
        current = next;
    }
    return current;
}

}  // namespace velotra::platform
