#pragma once

#include <VelotraWebInterfaceExport.h>

#include "core/Utils/VLTJson.h"
#include "platform/Foundation/URL.h"
#include "webbridge/VLTScriptMessage.h"
#include "webbridge/VLTSecurityOrigin.h"
#include "webbridge/VLTWebScriptTarget.h"

#include <memory>
#include <string>
#include <vector>

namespace velotra {

/// The bridge between a host's own web page and the kit. The host registers a
/// script-message handler named "VelotraNative" on its web view and hands every
/// message it receives to the VLTWebInterface it made for that web view. The
/// page's body is an object {"command": text, "params": object}:
///
/// | command                 | answer (a call of the page object VelotraWeb)            |
/// |-------------------------|----------------------------------------------------------|
/// | requestInterfaceVersion | setNativeInterfaceVersion(2)                             |
/// | requestDeviceContext    | setDeviceContext(device JSON text)                       |
/// | requestProfileContext   | setProfileContext(profile JSON text), only when registered |
/// | setProfileContext       | sets the user profile, then setProfileContext(...)        |
/// | open                    | opens params.url (http and https only); no answer         |
///
/// Only the page's main frame is answered; messages from sub-frames (ad
/// frames, third-party frames) are ignored. The profile commands and "open"
/// are honoured only from the main frame of an origin the host trusts; the
/// two commands that reveal no user data are answered for any main frame.
///
/// JSON texts reach the page as one JSON string literal in which every
/// character outside printable ASCII is escaped, so no text can end the
/// literal or the script line.
///
/// Holds the web view weakly: answers to a page that is gone go nowhere.
/// Use it on the main thread.
class VELOTRAWEBINTERFACE_EXPORT VLTWebInterface {
public:
    /// The script-message handler name the bridge answers.
    static constexpr const char* kMessageName = "VelotraNative";
    /// The interface version the bridge reports.
    static constexpr long kInterfaceVersion = 2;

    /// `initWithWebView:`: trusts no origin, so only requestInterfaceVersion
    /// and requestDeviceContext are answered; the profile commands and "open"
    /// are refused with a log line.
    explicit VLTWebInterface(std::weak_ptr<VLTWebScriptTarget> webView);

    /// As above, trusting the main frames of `trustedOrigins` (scheme, host and
    /// port each, exactly) with the user's profile and with "open".
    VLTWebInterface(std::weak_ptr<VLTWebScriptTarget> webView, std::vector<VLTSecurityOrigin> trustedOrigins);

    virtual ~VLTWebInterface() = default;
    VLTWebInterface(const VLTWebInterface&) = delete;
    VLTWebInterface& operator=(const VLTWebInterface&) = delete;

    /// `handleScriptMessage:`: handles one message. Always writes one log line
    /// naming the message and its command (the body goes to the gated log,
    /// its "params" redacted). Never throws.
    void handleScriptMessage(const VLTScriptMessage& message);

    /// `deviceContextJSON`: VLTDeviceInfo::toDictionary() as JSON text.
    std::string deviceContextJSON() const;

    /// `profileContextJSON`: the facade's current user profile's dictionary as
    /// JSON text ("session_key" only when registered); empty without a profile.
    std::string profileContextJSON() const;

    /// `jsonStringFromDictionary:`: compact JSON text (UTF-8); the empty text
    /// when it cannot be made (not an object, text that is not UTF-8, nesting
    /// deeper than 64 levels).
    static std::string jsonStringFromDictionary(const Json& dictionary);

    /// `openUrl:`: opens the URL with the system. The platform layer has no
    /// application object to hand it to yet, so this writes one log line and
    /// opens nothing; a host that can open URLs overrides it.
    virtual void openUrl(const platform::URL& url);

    /// `webView`: null once the web view is gone.
    std::shared_ptr<VLTWebScriptTarget> webView() const { return webView_.lock(); }

    const std::vector<VLTSecurityOrigin>& trustedOrigins() const { return trustedOrigins_; }

private:
    bool isTrusted(const VLTScriptMessage& message) const;
    void answer(const char* function, const std::string& argument) const;
    void handleCommand(const VLTScriptMessage& message, const std::string& command);
    void setProfileContext(const Json& params);
    void open(const Json& params);

    const std::weak_ptr<VLTWebScriptTarget> webView_;
    const std::vector<VLTSecurityOrigin> trustedOrigins_;
};

}  // namespace velotra
