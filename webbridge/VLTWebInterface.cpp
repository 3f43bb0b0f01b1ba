/*
 * Handles script messages that a web page posts to the native bridge. Each message is first logged
 * if logging is on, then filtered by handler name, by source web view (it must be the bridge's
 * own), by main frame and by command. Known commands are answered by calling a page function
 * through evaluateJavaScript on that same view. JSON answers are wrapped in a printable-ASCII
 * string literal. The profile commands and "open" also require the frame's origin to match one of
 * the trusted origins given at construction. Reading or replacing the profile goes through the
 * facade's shared user profile.
 */
#include <velotra/webbridge/VLTWebInterface.h>

#include <velotra/core/Utils/VLTDeviceInfo.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/Web/UserContentController.h>
#include <velotra/platform/Web/WebViewConfiguration.h>

#include <algorithm>
#include <cctype>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace velotra {

namespace {

// Page functions called as answers. Each takes one argument: a number for the version, a string
// literal for the others.
constexpr const char* kSetNativeInterfaceVersion = "VelotraWeb.setNativeInterfaceVersion";
constexpr const char* kSetDeviceContext = "VelotraWeb.setDeviceContext";
constexpr const char* kSetProfileContext = "VelotraWeb.setProfileContext";

void appendUnicodeEscape(std::string& out, std::uint32_t unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(unit & 0xFFFF));
    out += buffer;
}

// Decodes one UTF-8 sequence at `i` (advancing it); nullopt for bytes that are
// not well-formed UTF-8 (overlong forms, surrogates, beyond U+10FFFF).
std::optional<std::uint32_t> nextCodePoint(const std::string& text, std::size_t& i) {
    // Bytes are read as unsigned so that comparisons against 0x80 and above work where char is
    // signed.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    std::uint32_t cp;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Lead bytes 0xC0 and 0xC1 fall through to the rejecting branch, because they could only
        // encode values below 0x80.
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        // The lead stops at 0xF4; 0xF5 and above could only start values past U+10FFFF.
        length = 4;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is rejected before any continuation byte is read.
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        // Each continuation byte must have the form 10xxxxxx and adds six bits. For E2 80 A8: cp
        // starts at 2, becomes 0x80, then (0x80 << 6) | 0x28 = 0x2028.
        if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum catches overlong forms. E0 80 80 decodes to 0, which is below 0x800, so it is
    // rejected.
    const std::uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += length;
    return cp;
}

// `text` as a JavaScript string literal in double quotes that holds printable
// ASCII only: quote and backslash escaped, every other character outside
// 0x20-0x7E (control characters, U+2028, U+2029, anything non-ASCII) as \uXXXX
// (a surrogate pair above U+FFFF). Text that is not UTF-8 gives "".
std::string scriptStringLiteral(const std::string& text) {
    // Reserving only size + 2 is a starting guess; escapes grow the string past it as needed.
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        auto cp = nextCodePoint(text, i);
        // One bad sequence discards everything built so far. The page then receives the empty
        // literal, and the parse is never attempted with partial text.
        if (!cp) return "\"\"";
        // Quote and backslash are escaped first, so the printable-ASCII branch below never copies
        // them raw.
        if (*cp == '"' || *cp == '\\') {
            out += '\\';
            out += static_cast<char>(*cp);
        } else if (*cp >= 0x20 && *cp < 0x7F) {
            out += static_cast<char>(*cp);
        } else if (*cp <= 0xFFFF) {
            appendUnicodeEscape(out, *cp);
        } else {
            // A surrogate pair is built from v. For U+1F600: v = 0xF600, the high half is 0xD800 +
            // 0x3D = 0xD83D, the low half is 0xDC00 + 0x200 = 0xDE00.
            const std::uint32_t v = *cp - 0x10000;
            appendUnicodeEscape(out, 0xD800 + (v >> 10));
            appendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
    return out;
}

// Page text in a log line: cut as replies are, and control characters shown
// as "?" so that they cannot start a line of their own.
std::string loggable(std::string_view text) {
    // Only bytes below 0x20 and 0x7F are replaced; bytes of 0x80 and above pass unchanged. The
    // tests expect "evil\n[Velotra] forged" to log as "evil?[Velotra] forged".
    std::string shown = platform::log::excerpt(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

// The body for the gated log: "params" (profile data, URLs) redacted.
std::string redactedBody(const Json& body) {
    // The depth check comes before the copy, so a deeply nested body is never copied.
    if (json::nestsDeeperThan(body, json::kMaxCopyDepth)) return "<nested too deeply>";
    Json copy = body;
    // Only a top-level "params" is replaced. Nested keys and non-object bodies are logged as they
    // are.
    if (copy.is_object() && copy.contains("params")) copy["params"] = "<redacted>";
    // The replace error handler lets text that is not UTF-8 be logged instead of throwing from
    // dump.
    return copy.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// "birth_year": a non-negative integer, or text of digits only; else 0.
std::uint64_t birthYearOf(const Json& profile) {
    auto it = profile.find("birth_year");
    if (it == profile.end()) return 0;
    // Unsigned values are checked first, since is_number_integer is also true for them.
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer()) {
        auto v = it->get<std::int64_t>();
        // A negative integer counts as unknown (0). Floats, booleans and null fall through to the
        // string check below and also give 0.
        return v < 0 ? 0 : static_cast<std::uint64_t>(v);
    }
    if (!it->is_string()) return 0;
    const auto& text = it->get_ref<const std::string&>();
    // An empty string gives 0. Signs, spaces and any other non-digit also give 0.
    if (text.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // This guards value * 10 + digit <= UINT64_MAX without overflowing. The 23-digit test
        // string fails it and gives 0.
        if (value > (UINT64_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

// "gender": the text "M" or "F" exactly; anything else is unknown.
VLTGender genderOf(const Json& profile) {
    auto it = profile.find("gender");
    // The match is exact and case-sensitive: "f", " F" and "Female" are all unknown.
    if (it == profile.end() || !it->is_string()) return VLTGenderUnknown;
    const auto& text = it->get_ref<const std::string&>();
    if (text == "M") return VLTGenderMale;
    if (text == "F") return VLTGenderFemale;
    return VLTGenderUnknown;
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int effectivePort(const std::string& scheme, int port) {
    if (port != 0) return port;
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return 0;
}

// Same scheme, host (ASCII case aside) and port (0: the scheme's default);
// no wildcards, no parent domains.
bool sameOrigin(const platform::SecurityOrigin& a, const platform::SecurityOrigin& b) {
    // The schemes are lowercased before effectivePort, so "HTTPS" with port 0 maps to 443. Thus
    // {"https", "App.Example.com", 443} matches a trusted {"https", "app.example.com", 0}.
    const std::string schemeA = lowercase(a.scheme), schemeB = lowercase(b.scheme);
    return schemeA == schemeB && lowercase(a.host) == lowercase(b.host) &&
           effectivePort(schemeA, a.port) == effectivePort(schemeB, b.port);
}

}  // namespace

// With an empty trusted list, isTrusted is always false.
VLTWebInterface::VLTWebInterface(std::weak_ptr<platform::WebView> webView)
    : VLTWebInterface(std::move(webView), {}) {}

VLTWebInterface::VLTWebInterface(std::weak_ptr<platform::WebView> webView,
                                 std::vector<platform::SecurityOrigin> trustedOrigins)
    : webView_(std::move(webView)), trustedOrigins_(std::move(trustedOrigins)) {}

// Returns false for a null bridge or a web view that is gone. Otherwise returns whatever the
// controller reports for adding the handler.
bool VLTWebInterface::registerOn(const std::shared_ptr<VLTWebInterface>& bridge) {
    auto view = bridge ? bridge->webView() : nullptr;
    if (!view) return false;
    return view->configuration()->userContentController()->addScriptMessageHandler(bridge, kMessageName);
}

void VLTWebInterface::didReceiveScriptMessage(platform::UserContentController&,
                                              const platform::ScriptMessage& message) {
    handleScriptMessage(message);
}

// Logging comes before every filter, so wrong names, foreign views and sub-frames are still
// logged. The catch clauses keep any exception from reaching the web view's caller.
void VLTWebInterface::handleScriptMessage(const platform::ScriptMessage& message) {
    try {
        // Set only when the body is an object whose "command" is a string. Arrays, strings and
        // numeric commands leave it empty.
        std::optional<std::string> commandText;
        if (message.body.is_object()) {
            auto it = message.body.find("command");
            if (it != message.body.end() && it->is_string()) commandText = it->get<std::string>();
        }
        if (VLTLoggingEnabled()) {
            VLTLog("Received message from JS. name: " + loggable(message.name) +
                   ", command: " + (commandText ? loggable(*commandText) : std::string("<none>")));
            VLTLog("Message body: " + platform::log::excerpt(redactedBody(message.body)));
        }

        // The handler name must match exactly, case included; "velotraNative" is ignored.
        if (message.name != kMessageName) return;
        // Answers go into the web view the message came from, and only when
        // that is this bridge's own: a page in another view (the host
        // registered the bridge there too, or forwarded its messages) gets
        // nothing, least of all this view's user.
        auto source = message.webView.lock();
        // If the bridge's own view is gone, its lock is null and never equals a live source.
        // Messages that name no view are ignored as well.
        if (!source || source != webView_.lock()) {
            VLTLog("Ignored a message from a web view that is not the bridge's own");
            return;
        }
        if (!message.frameInfo.isMainFrame) {
            VLTLog("Ignored a message from a sub-frame");
            return;
        }
        // A message with no readable command gets no answer and no log line beyond the ones above.
        if (!commandText) return;
        handleCommand(*source, message, *commandText);
    } catch (const std::exception& e) {
        VLTLog(std::string("Failed to handle a message from JS: ") + e.what());
    } catch (...) {
        VLTLog("Failed to handle a message from JS");
    }
}

void VLTWebInterface::handleCommand(platform::WebView& source, const platform::ScriptMessage& message,
                                    const std::string& command) {
    // Version and device answers skip the trust check: any main frame of the bridge's own view
    // gets them.
    if (command == "requestInterfaceVersion") {
        // The version goes out as a bare number, e.g. "VelotraWeb.setNativeInterfaceVersion(2)".
        answer(source, kSetNativeInterfaceVersion, std::to_string(kInterfaceVersion));
        return;
    }
    if (command == "requestDeviceContext") {
        answer(source, kSetDeviceContext, scriptStringLiteral(deviceContextJSON()));
        return;
    }
    // Unknown commands return before the trust check, so they produce no refusal log line.
    const bool knownCommand = command == "requestProfileContext" || command == "setProfileContext" || command == "open";
    if (!knownCommand) return;
    if (!isTrusted(message)) {
        VLTLog("Refused \"" + loggable(command) + "\" from an origin the host does not trust");
        return;
    }
    if (command == "requestProfileContext") {
        auto profile = Velotra::sharedInstance()->userProfile();
        // With no profile, or a profile whose session is not registered, the page gets no script
        // at all.
        if (profile && profile->isSessionRegistered())
            answer(source, kSetProfileContext, scriptStringLiteral(profileContextJSON()));
        return;
    }
    // The remaining commands need "params" to be an object; a string holding JSON text is not
    // accepted.
    const Json* params = json::readObject(message.body, "params");
    if (!params || !params->is_object()) return;
    if (command == "setProfileContext") {
        setProfileContext(source, *params);
    } else {
        open(*params);
    }
}

bool VLTWebInterface::isTrusted(const platform::ScriptMessage& message) const {
    // This rechecks the main frame so that isTrusted on its own never trusts a sub-frame.
    if (!message.frameInfo.isMainFrame) return false;
    // A linear scan using sameOrigin; the first match wins.
    for (const auto& origin : trustedOrigins_)
        if (sameOrigin(origin, message.frameInfo.securityOrigin)) return true;
    return false;
}

// The argument is inserted as written. Callers pass either a decimal number or a result of
// scriptStringLiteral, so the script is always one call.
void VLTWebInterface::answer(platform::WebView& target, const char* function, const std::string& argument) const {
    // The page's answer is of no interest: the completion ignores it.
    target.evaluateJavaScript(std::string(function) + "(" + argument + ")",
                               [](const std::optional<Json>&, const std::optional<platform::Error>&) {});
}

void VLTWebInterface::setProfileContext(platform::WebView& source, const Json& params) {
    auto it = params.find("profileContextJson");
    if (it == params.end() || !it->is_string()) return;
    // Parsing does not throw. Bad JSON gives a discarded value, which is not an object, so the
    // message is dropped.
    Json profile = Json::parse(it->get_ref<const std::string&>(), nullptr, /*allow_exceptions=*/false);
    if (!profile.is_object()) return;

    auto userIdValue = profile.find("user_id");
    std::optional<std::string> userId;
    // A number is accepted as an id as well; the tests expect 42 to be stored as "42". Booleans,
    // null and objects are rejected.
    if (userIdValue != profile.end() && (userIdValue->is_string() || userIdValue->is_number()))
        userId = json::asString(*userIdValue);
    if (!userId) {
        VLTLog("setProfileContext ignored: \"user_id\" is not text");
        return;
    }
    auto sessionKey = profile.find("session_key");
    // "session_key" must be present and null. A missing key or a text key drops the message, so a
    // page cannot supply a session key.
    if (sessionKey == profile.end() || !sessionKey->is_null()) return;

    // This replaces the facade's shared profile before the answer is built. The answer then
    // reflects the new profile.
    Velotra::setUserProfile(std::make_shared<VLTUserProfile>(std::move(userId), birthYearOf(profile), genderOf(profile)));
    answer(source, kSetProfileContext, scriptStringLiteral(profileContextJSON()));
}

void VLTWebInterface::open(const Json& params) {
    auto it = params.find("url");
    if (it == params.end() || !it->is_string()) return;
    // An unparseable string returns without a log line. Only parsed URLs with the wrong scheme or
    // no host are logged.
    auto url = platform::URL::parse(it->get_ref<const std::string&>());
    if (!url) return;
    std::string scheme = url->scheme();
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // A missing or empty host is refused; the tests expect "https:no-host" to be refused here.
    if ((scheme != "http" && scheme != "https") || !url->host() || url->host()->empty()) {
        VLTLog("Refused to open a URL that is not an http or https address");
        return;
    }
    // openUrl is virtual; the tests override it to record the URL instead of opening it.
    openUrl(*url);
}

void VLTWebInterface::openUrl(const platform::URL& url) {
    platform::Application::shared()->openURL(url, {}, nullptr);
}

std::string VLTWebInterface::deviceContextJSON() const {
    return jsonStringFromDictionary(VLTDeviceInfo::toDictionary());
}

std::string VLTWebInterface::profileContextJSON() const {
    auto profile = Velotra::sharedInstance()->userProfile();
    // With no profile the text is empty, so the page receives the empty literal "".
    return profile ? jsonStringFromDictionary(profile->toDictionary()) : std::string();
}

std::string VLTWebInterface::jsonStringFromDictionary(const Json& dictionary) {
    // A non-object or overdeep dictionary gives "". The page then receives "" rather than partial
    // JSON.
    if (!dictionary.is_object() || json::nestsDeeperThan(dictionary, json::kMaxCopyDepth)) return {};
    try {
        return dictionary.dump();
    } catch (const Json::exception&) {
        return {};
    }
}

}  // namespace velotra
