#pragma once

#include <velotra/VelotraWebInterfaceExport.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/Web/Navigation.h>
#include <velotra/platform/Web/ScriptMessage.h>
#include <velotra/platform/Web/WebView.h>

#include <memory>
#include <string>
#include <vector>

namespace velotra {

/// The bridge between a host's own web page and the kit. The host registers
/// the bridge it made for a web view as that web view's script message handler
/// named "VelotraNative" (or hands it every message its own handler receives);
/// the bridge answers through the web view's evaluateJavaScript. The page's
/// body is an object {"command": text, "params": object}:
///
/// | command                 | answer (a call of the page object VelotraWeb)            |
/// |-------------------------|----------------------------------------------------------|
/// | requestInterfaceVersion | setNativeInterfaceVersion(2)                             |
/// | requestDeviceContext    | setDeviceContext(device JSON text)                       |
/// | requestProfileContext   | setProfileContext(profile JSON text), only when registered |
/// | setProfileContext       | sets the user profile, then setProfileContext(...)        |
/// | open                    | opens params.url (http and https only); no answer         |
///
/// Only messages from the bridge's own web view are handled, and the answer
/// goes into that view; a message from any other view (or one that names no
/// view) is ignored. Only the page's main frame is answered; messages from
/// sub-frames (ad frames, third-party frames) are ignored. The profile commands and "open"
/// are honoured only from the main frame of an origin the host trusts; the
/// two commands that reveal no user data are answered for any main frame.
///
/// JSON texts reach the page as one JSON string literal in which every
/// character outside printable ASCII is escaped, so no text can end the
/// literal or the script line.
///
/// Holds the web view weakly: answers to a page that is gone go nowhere.
/// Use it on the main thread.
class VELOTRAWEBINTERFACE_EXPORT VLTWebInterface : public platform::ScriptMessageHandler {
public:
    /// The script-message handler name the bridge answers.
    static constexpr const char* kMessageName = "VelotraNative";
    /// The interface version the bridge reports.
    static constexpr long kInterfaceVersion = 2;

    /// `initWithWebView:`: trusts no origin, so only requestInterfaceVersion
    /// and requestDeviceContext are answered; the profile commands and "open"
    /// are refused with a log line.
    explicit VLTWebInterface(std::weak_ptr<platform::WebView> webView);

    /// As above, trusting the main frames of `trustedOrigins` (scheme, host and
    /// port each, exactly; scheme and host in any ASCII case, port 0 for the
    /// scheme's default) with the user's profile and with "open".
    VLTWebInterface(std::weak_ptr<platform::WebView> webView, std::vector<platform::SecurityOrigin> trustedOrigins);

    /// Registers `bridge` on its web view's user content controller under
    /// "VelotraNative"; false when there is no web view or the name is taken.
    static bool registerOn(const std::shared_ptr<VLTWebInterface>& bridge);

    ~VLTWebInterface() override = default;
    VLTWebInterface(const VLTWebInterface&) = delete;
    VLTWebInterface& operator=(const VLTWebInterface&) = delete;

    /// `handleScriptMessage:`: handles one message. With the kit's logging on,
    /// writes a line naming the message and its command and a line with the
    /// body, its "params" redacted; page text in them is cut at
    /// platform::log::kMaxExcerptBytes. Never throws.
    void handleScriptMessage(const platform::ScriptMessage& message);

    /// userContentController:didReceiveScriptMessage: — handleScriptMessage.
    void didReceiveScriptMessage(platform::UserContentController& controller,
                                 const platform::ScriptMessage& message) override;

    /// `deviceContextJSON`: VLTDeviceInfo::toDictionary() as JSON text.
    std::string deviceContextJSON() const;

    /// `profileContextJSON`: the facade's current user profile's dictionary as
    /// JSON text ("session_key" only when registered); empty without a profile.
    std::string profileContextJSON() const;

    /// `jsonStringFromDictionary:`: compact JSON text (UTF-8); the empty text
    /// when it cannot be made (not an object, text that is not UTF-8, nesting
    /// deeper than 64 levels).
    static std::string jsonStringFromDictionary(const Json& dictionary);

    /// `openUrl:`: opens the URL through the application object (empty
    /// options, no completion).
    virtual void openUrl(const platform::URL& url);

    /// `webView`: null once the web view is gone.
    std::shared_ptr<platform::WebView> webView() const { return webView_.lock(); }

    const std::vector<platform::SecurityOrigin>& trustedOrigins() const { return trustedOrigins_; }

private:
    bool isTrusted(const platform::ScriptMessage& message) const;
    void answer(platform::WebView& target, const char* function, const std::string& argument) const;
    void handleCommand(platform::WebView& source, const platform::ScriptMessage& message, const std::string& command);
    void setProfileContext(platform::WebView& source, const Json& params);
    void open(const Json& params);

    const std::weak_ptr<platform::WebView> webView_;
    const std::vector<platform::SecurityOrigin> trustedOrigins_;
};

}  // namespace velotra
