/*
 * Tests drive the bridge through a test web engine: postMessage delivers a page message, and
 * evaluatedScripts records every answer script. RecordingBridge replaces opening a URL with a
 * list. decodeStringLiteral and answerArgument read an answer back as a script engine would, which
 * checks the escaping end to end. The fixture builds a fake device, a configured facade and a
 * loopback server, plus one page, its engine and a bridge trusting one origin. The cases cover
 * commands against origins, frames and views, literal escaping, profile field types, URL opening,
 * log output and a page that is gone.
 */
#include <velotra/webbridge/VLTWebInterface.h>

#include <velotra/core/Utils/VLTDeviceInfo.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestWebEngine.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velotra {
namespace {

using testing::LoopbackServer;

// Inherits both constructors. openUrl records the absolute string, so tests can see which URLs
// would open.
class RecordingBridge : public VLTWebInterface {
public:
    using VLTWebInterface::VLTWebInterface;
    // Opened URLs are recorded here instead of going to the application object; tests clear the
    // list between cases.
    void openUrl(const platform::URL& url) override { opened.push_back(url.absoluteString()); }
    std::vector<std::string> opened;
};

// Port 0 stands for the https default, so a frame reporting port 443 also matches.
const platform::SecurityOrigin kTrusted{"https", "app.example.com", 0};

// Encodes one code point as UTF-8, for example 0xE9 as C3 A9. A lone surrogate value is encoded as
// a three-byte form, so an unpaired half still shows up in the decoded text.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A JavaScript string literal in double quotes starting at `begin`, decoded as
// a script engine would (with surrogate pairs joined); `end` is set to just
// past the closing quote. Nullopt when there is no complete literal there or a
// raw line terminator stands inside it.
std::optional<std::string> decodeStringLiteral(const std::string& script, std::size_t begin, std::size_t& end) {
    // Decoding must begin exactly at an opening quote.
    if (begin >= script.size() || script[begin] != '"') return std::nullopt;
    std::string out;
    std::optional<std::uint32_t> highSurrogate;
    // Reads exactly `digits` hex digits in either case. It fails if the script ends early or a
    // digit is not hex.
    auto readHex = [&](std::size_t at, std::size_t digits) -> std::optional<std::uint32_t> {
        if (at + digits > script.size()) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < digits; ++k) {
            char c = script[at + k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        return v;
    };
    auto emit = [&](std::uint32_t unit) {
        if (highSurrogate && unit >= 0xDC00 && unit <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((*highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate.reset();
            return;
        }
        if (highSurrogate) appendUtf8(out, *highSurrogate);
        highSurrogate.reset();
        if (unit >= 0xD800 && unit <= 0xDBFF) highSurrogate = unit;
        else appendUtf8(out, unit);
    };
    for (std::size_t i = begin + 1; i < script.size();) {
        const unsigned char c = static_cast<unsigned char>(script[i]);
        // A high surrogate still pending at the closing quote is flushed as a lone half.
        if (c == '"') {
            if (highSurrogate) appendUtf8(out, *highSurrogate);
            end = i + 1;
            return out;
        }
        // A raw CR or LF inside the literal means the script line would break, so decoding fails.
        if (c == '\n' || c == '\r') return std::nullopt;
        if (c >= 0x80) {  // raw UTF-8 passes through (U+2028/U+2029 end a line in older engines)
            if (script.compare(i, 3, "\xE2\x80\xA8") == 0 || script.compare(i, 3, "\xE2\x80\xA9") == 0) return std::nullopt;
            // Other raw non-ASCII bytes are copied one by one without going through emit, so they
            // are never joined with surrogate escapes.
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c != '\\') {
            emit(c);
            ++i;
            continue;
        }
        // A backslash as the last character leaves an unfinished escape.
        if (i + 1 >= script.size()) return std::nullopt;
        const char e = script[i + 1];
        i += 2;
        switch (e) {
            case 'n': emit('\n'); break;
            case 'r': emit('\r'); break;
            case 't': emit('\t'); break;
            case 'b': emit('\b'); break;
            case 'f': emit('\f'); break;
            case 'v': emit('\v'); break;
            case '0': emit(0); break;
            case 'x': {
                auto v = readHex(i, 2);
                if (!v) return std::nullopt;
                emit(*v);
                i += 2;
                break;
            }
            case 'u': {
                auto v = readHex(i, 4);
                if (!v) return std::nullopt;
                emit(*v);
                i += 4;
                break;
            }
            default: emit(static_cast<unsigned char>(e)); break;
        }
    }
    // The script ended without a closing quote.
    return std::nullopt;
}

// The JSON value that a one-argument answer script hands to `function`, after
// checking that the script is printable ASCII and nothing but
// `function("literal")`.
std::optional<Json> answerArgument(const std::string& script, const std::string& function) {
    // Every byte of the answer must be printable ASCII; this is the bridge's escaping promise.
    for (unsigned char c : script) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in " << script;
    }
    const std::string prefix = function + "(";
    // The script must begin with "function(" and end with ")".
    if (script.compare(0, prefix.size(), prefix) != 0 || script.back() != ')') {
        ADD_FAILURE() << "not a call of " << function << ": " << script;
        return std::nullopt;
    }
    std::size_t end = 0;
    auto text = decodeStringLiteral(script, prefix.size(), end);
    // The literal must end right before the final ")", so nothing can follow it inside the call.
    if (!text || end != script.size() - 1) {
        ADD_FAILURE() << "the argument is not one string literal: " << script;
        return std::nullopt;
    }
    // The empty literal stands for an answer that could not be built; it is returned as a JSON
    // null rather than parsed.
    if (text->empty()) return Json();
    Json parsed = Json::parse(*text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << *text;
    return parsed;
}

// The bridge parses the profile from text, so the profile is embedded as dumped JSON text in
// "profileContextJson".
Json setProfileBody(const Json& profile) {
    return {{"command", "setProfileContext"}, {"params", {{"profileContextJson", profile.dump()}}}};
}

// A profile with a session attached. The table's "registered" cases expect its answer to carry
// "session_key".
std::shared_ptr<VLTUserProfile> registeredProfile(std::string userId) {
    auto profile = std::make_shared<VLTUserProfile>(std::move(userId), 1990, VLTGenderMale);
    profile->setSession(std::make_shared<VLTSession>("sk-1", "7"));
    return profile;
}

class VLTWebInterfaceTest : public ::testing::Test {
protected:
    // server_ is declared before env_, so the server exists when its base URL is read here.
    VLTWebInterfaceTest() : env_(server_.baseUrl()) {}

    void SetUp() override {
        testing::installFakeDevice();
        // Each test starts from a freshly initialized facade.
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        // A profile set by a page starts a registration; it fails here.
        server_.on("POST", "/api/v3/devices").respondJson(500, Json::object());
    }

    // Registers `bridge` as the page's "VelotraNative" handler and posts one
    // message through the page's engine, from the trusted origin's main frame
    // unless told otherwise; answers the scripts the page was sent.
    std::vector<std::string> post(const std::shared_ptr<VLTWebInterface>& bridge, Json body, bool mainFrame = true,
                                  platform::SecurityOrigin origin = kTrusted, std::string name = "VelotraNative") {
        // registerOn fails when the name is already taken. So the handler is replaced only when a
        // different bridge holds it, which lets the table swap in the untrusting bridge.
        auto controller = page_->configuration()->userContentController();
        if (controller->handler(VLTWebInterface::kMessageName) != bridge) {
            controller->removeScriptMessageHandler(VLTWebInterface::kMessageName);
            EXPECT_TRUE(VLTWebInterface::registerOn(bridge));
        }
        // Only scripts recorded after this count are returned, so earlier posts do not leak into a
        // case.
        const auto before = engine_->evaluatedScripts().size();
        engine_->postMessage(name, body, mainFrame, origin);
        const auto& all = engine_->evaluatedScripts();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }

    LoopbackServer server_;
    testing::ServiceEnvironment env_;
    // page_ is declared before engine_ and bridge_, so the engine lambda and the bridge see a live
    // page.
    std::shared_ptr<platform::WebView> page_ = platform::WebView::create();
    std::shared_ptr<velotra::testing::TestWebEngine> engine_ = [this] {
        auto engine = std::make_shared<velotra::testing::TestWebEngine>();
        page_->setEngine(engine);
        return engine;
    }();
    // The fixture's bridge trusts kTrusted only; its other web views stay untrusted.
    std::shared_ptr<RecordingBridge> bridge_ = std::make_shared<RecordingBridge>(page_, std::vector{kTrusted});
};

TEST_F(VLTWebInterfaceTest, MessageTable) {
    // The answer a case expects: no script, or the version, device or profile call.
    enum class Answer { None, Version, Device, Profile };
    struct Case {
        const char* name;
        Json body;
        Answer answer;
        bool registered = false;
        bool mainFrame = true;
        platform::SecurityOrigin origin = kTrusted;
        std::string messageName = "VelotraNative";
        bool trustingBridge = true;
    };
    const Json nullSession = {{"user_id", "page-user"}, {"session_key", nullptr}};
    const Json version = {{"command", "requestInterfaceVersion"}};
    const Json device = {{"command", "requestDeviceContext"}};
    const Json profile = {{"command", "requestProfileContext"}};
    const platform::SecurityOrigin foreign{"https", "ads.example.net", 0};
    // Fields are positional in order: name, body, answer, registered, mainFrame, origin,
    // messageName, trustingBridge. Omitted fields keep the defaults above.
    const std::vector<Case> cases = {
        {"version", version, Answer::Version},
        {"version, any origin", version, Answer::Version, false, true, foreign},
        {"version, bridge trusting no origin", version, Answer::Version, false, true, kTrusted, "VelotraNative", false},
        {"version, sub-frame", version, Answer::None, false, false},
        {"device", device, Answer::Device},
        {"device, any origin", device, Answer::Device, false, true, foreign},
        {"device, sub-frame", device, Answer::None, false, false},
        {"profile, registered", profile, Answer::Profile, true},
        {"profile, not registered", profile, Answer::None},
        {"profile, registered, foreign origin", profile, Answer::None, true, true, foreign},
        {"profile, registered, trusted origin's sub-frame", profile, Answer::None, true, false},
        {"profile, registered, other port", profile, Answer::None, true, true, {"https", "app.example.com", 8443}},
        {"profile, registered, http", profile, Answer::None, true, true, {"http", "app.example.com", 0}},
        {"profile, registered, sub-domain", profile, Answer::None, true, true, {"https", "x.app.example.com", 0}},
        {"profile, registered, explicit default port", profile, Answer::Profile, true, true, {"https", "App.Example.com", 443}},
        {"profile, registered, bridge trusting no origin", profile, Answer::None, true, true, kTrusted, "VelotraNative", false},
        {"set profile, null session key", setProfileBody(nullSession), Answer::Profile},
        {"set profile, foreign origin", setProfileBody(nullSession), Answer::None, false, true, foreign},
        {"set profile, sub-frame", setProfileBody(nullSession), Answer::None, false, false},
        {"set profile, bridge trusting no origin", setProfileBody(nullSession), Answer::None, false, true, kTrusted, "VelotraNative", false},
        {"set profile, no session key", setProfileBody({{"user_id", "page-user"}}), Answer::None},
        {"set profile, session key text", setProfileBody({{"user_id", "page-user"}, {"session_key", "sk"}}), Answer::None},
        {"set profile, bad JSON", {{"command", "setProfileContext"}, {"params", {{"profileContextJson", "{\"user_id\":"}}}}, Answer::None},
        {"set profile, JSON array", {{"command", "setProfileContext"}, {"params", {{"profileContextJson", "[1]"}}}}, Answer::None},
        {"set profile, object instead of text", {{"command", "setProfileContext"}, {"params", {{"profileContextJson", nullSession}}}}, Answer::None},
        {"set profile, no params", {{"command", "setProfileContext"}}, Answer::None},
        {"set profile, params not an object", {{"command", "setProfileContext"}, {"params", nullSession.dump()}}, Answer::None},
        {"body not an object", Json("requestInterfaceVersion"), Answer::None},
        {"body is an array", Json::array({version}), Answer::None},
        {"command not text", {{"command", 2}}, Answer::None},
        {"unknown command", {{"command", "requestVersion"}}, Answer::None},
        {"command in other case", {{"command", "RequestInterfaceVersion"}}, Answer::None},
        {"other message name", version, Answer::None, false, true, kTrusted, "velotraNative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile is set per case, so a setProfileContext case cannot affect the next one.
        Velotra::setUserProfile(c.registered ? registeredProfile("user-1") : nullptr);
        const auto before = Velotra::sharedInstance()->userProfile();
        // A fresh bridge with no trusted origins is made per case; post registers it only when the
        // case selects it.
        auto untrusting = std::make_shared<RecordingBridge>(page_);
        std::shared_ptr<VLTWebInterface> bridge = c.trustingBridge ? std::shared_ptr<VLTWebInterface>(bridge_) : untrusting;

        auto scripts = post(bridge, c.body, c.mainFrame, c.origin, c.messageName);

        const auto current = Velotra::sharedInstance()->userProfile();
        if (c.answer == Answer::None) {
            EXPECT_TRUE(scripts.empty()) << (scripts.empty() ? "" : scripts.front());
            // The profile must be the same object, not just an equal one, so no replacement
            // happened.
            EXPECT_EQ(current, before) << "the profile changed";
            continue;
        }
        ASSERT_EQ(scripts.size(), 1u);
        switch (c.answer) {
            case Answer::Version:
                // The version answer is compared as exact text, including the unquoted number.
                EXPECT_EQ(scripts[0], "VelotraWeb.setNativeInterfaceVersion(2)");
                break;
            case Answer::Device:
                EXPECT_EQ(answerArgument(scripts[0], "VelotraWeb.setDeviceContext"), VLTDeviceInfo::toDictionary());
                break;
            case Answer::Profile: {
                ASSERT_NE(current, nullptr);
                auto argument = answerArgument(scripts[0], "VelotraWeb.setProfileContext");
                EXPECT_EQ(argument, current->toDictionary());
                // "session_key" must appear exactly when the case registered a session. A profile
                // set by the page has none.
                EXPECT_EQ(argument && argument->contains("session_key"), c.registered);
                break;
            }
            case Answer::None:
                break;
        }
    }
    // No command in the table is "open", so nothing may have been opened.
    EXPECT_TRUE(bridge_->opened.empty());
}

TEST_F(VLTWebInterfaceTest, TextReachesThePageExactlyInsideOneStringLiteral) {
    // The ids include quotes, backslashes, controls, NUL, U+2028, U+2029, an astral character,
    // script-breaking text, non-ASCII characters and the empty string.
    const std::string ids[] = {
        "\"",         "\\",           "\\\"",          "a\nb\r\tc",    std::string("nul\0byte", 8),
        "\u2028",     "\u2029",       "emoji \U0001F600", "\")+alert(1)+(\"", "</script><script>",
        "'single'",   "\x1f\x7f",     "\u00e9\u4e2d",  "",
    };
    for (const auto& id : ids) {
        SCOPED_TRACE(Json(id).dump());
        // Each id goes through setProfileContext and must come back unchanged in the answer's
        // literal.
        auto scripts = post(bridge_, setProfileBody({{"user_id", id}, {"session_key", nullptr}}));
        ASSERT_EQ(scripts.size(), 1u);
        auto argument = answerArgument(scripts[0], "VelotraWeb.setProfileContext");
        ASSERT_TRUE(argument && argument->is_object());
        // The decoded id must equal the original bytes exactly, NUL and astral characters
        // included.
        EXPECT_EQ((*argument)["user_id"], id);
        EXPECT_EQ(*argument, Velotra::sharedInstance()->userProfile()->toDictionary());
    }

    // Text that is not UTF-8 (a host's profile here) cannot be made into JSON:
    // the page gets the empty text and nothing escapes the handler.
    Velotra::setUserProfile(registeredProfile("bad \xff\xfe bytes"));
    // The host's profile holds bytes that are not UTF-8, so its JSON cannot be built and the page
    // receives the empty literal.
    auto scripts = post(bridge_, {{"command", "requestProfileContext"}});
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], "VelotraWeb.setProfileContext(\"\")");
    // A string value that is not valid UTF-8 makes dump throw, which gives the empty text.
    EXPECT_EQ(VLTWebInterface::jsonStringFromDictionary({{"a", "\xc0\xaf"}}), "");
    EXPECT_EQ(VLTWebInterface::jsonStringFromDictionary(Json::array({1})), "");
    // Output is compact: no spaces after the separators.
    EXPECT_EQ(VLTWebInterface::jsonStringFromDictionary({{"a", 1}, {"b", "x"}}), "{\"a\":1,\"b\":\"x\"}");
}

TEST_F(VLTWebInterfaceTest, PageProfileFieldsAreTypeChecked) {
    struct Case {
        Json fields;
        std::optional<std::string> userId;  // nullopt: the message is ignored
        std::uint64_t birthYear = 0;
        VLTGender gender = VLTGenderUnknown;
    };
    // Rows with a user id set the profile, using the expected birth year and gender. Rows with
    // nullopt must leave no profile and send no answer.
    const Case cases[] = {
        {{{"user_id", "u"}, {"birth_year", 1990}, {"gender", "F"}}, "u", 1990, VLTGenderFemale},
        {{{"user_id", "u"}, {"birth_year", "1990"}, {"gender", "M"}}, "u", 1990, VLTGenderMale},
        {{{"user_id", 42}}, "42", 0, VLTGenderUnknown},
        {{{"user_id", "u"}, {"birth_year", -5}, {"gender", "f"}}, "u", 0, VLTGenderUnknown},
        {{{"user_id", "u"}, {"birth_year", 1990.5}, {"gender", "Female"}}, "u", 0, VLTGenderUnknown},
        {{{"user_id", "u"}, {"birth_year", "19x0"}, {"gender", 2}}, "u", 0, VLTGenderUnknown},
        {{{"user_id", "u"}, {"birth_year", " 1990"}, {"gender", ""}}, "u", 0, VLTGenderUnknown},
        {{{"user_id", "u"}, {"birth_year", "-1990"}, {"gender", " F"}}, "u", 0, VLTGenderUnknown},
        {{{"user_id", "u"}, {"birth_year", true}, {"gender", nullptr}}, "u", 0, VLTGenderUnknown},
        {{{"user_id", "u"}, {"birth_year", "99999999999999999999999"}}, "u", 0, VLTGenderUnknown},
        {{{"user_id", true}}, std::nullopt},
        {{{"user_id", Json::object()}}, std::nullopt},
        {{{"user_id", nullptr}}, std::nullopt},
        {{{"birth_year", 1990}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        // The profile is cleared first, so an ignored message shows up as a null profile.
        Velotra::setUserProfile(nullptr);
        Json fields = c.fields;
        // A null "session_key" is added to every row, so only the listed fields vary.
        fields["session_key"] = nullptr;

        auto scripts = post(bridge_, setProfileBody(fields));

        auto profile = Velotra::sharedInstance()->userProfile();
        if (!c.userId) {
            EXPECT_TRUE(scripts.empty());
            EXPECT_EQ(profile, nullptr);
            continue;
        }
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(scripts.size(), 1u);
        EXPECT_EQ(profile->userId(), c.userId);
        EXPECT_EQ(profile->birthYear(), c.birthYear);
        EXPECT_EQ(profile->gender(), c.gender);
        // A profile set by the page never has a registered session.
        EXPECT_FALSE(profile->isSessionRegistered());
    }
}

TEST_F(VLTWebInterfaceTest, OpensOnlyHttpAndHttpsAddressesForATrustedPage) {
    // Each row pairs a URL value (or a non-string) with whether it must be opened.
    const std::pair<Json, bool> cases[] = {
        {"https://shop.example.com/item?id=1", true},
        {"http://shop.example.com/", true},
        {"HTTPS://SHOP.EXAMPLE.COM/", true},
        {"javascript:alert(document.cookie)", false},
        {"file:///etc/passwd", false},
        {"intent://scan#Intent;end", false},
        {"https:no-host", false},
        {"not a url", false},
        {"", false},
        {42, false},
    };
    for (const auto& [url, opens] : cases) {
        SCOPED_TRACE(url.dump());
        bridge_->opened.clear();
        auto scripts = post(bridge_, {{"command", "open"}, {"params", {{"url", url}}}});
        // "open" never sends an answer script, whether it opens or refuses.
        EXPECT_TRUE(scripts.empty());
        ASSERT_EQ(bridge_->opened.size(), opens ? 1u : 0u);
        if (opens) {
            // The URL is recorded as given, so the uppercase address stays uppercase.
            EXPECT_EQ(bridge_->opened[0], url.get<std::string>());
        }
    }
    bridge_->opened.clear();
    const Json open = {{"command", "open"}, {"params", {{"url", "https://shop.example.com/"}}}};
    // Even an accepted URL is refused from a foreign origin and from the trusted origin's
    // sub-frame.
    post(bridge_, open, true, {"https", "ads.example.net", 0});
    post(bridge_, open, false);
    EXPECT_TRUE(bridge_->opened.empty());
}

TEST_F(VLTWebInterfaceTest, MessageLogIsGatedCutAndRedacted) {
    // 10 << 20 bytes, i.e. 10,485,760 characters.
    const std::string huge(10u << 20, 'x');  // a page's 10 MB command and URL
    for (bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "logging on" : "logging off");
        // The third argument turns the kit's logging on or off; each pass reinitializes the
        // facade.
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 1, logging));
        testing::LogCapture log;

        post(bridge_, setProfileBody({{"user_id", "secret-user"}, {"session_key", nullptr}}));
        // A host that forwards every message of its own handler.
        bridge_->handleScriptMessage({"other", {{"command", "evil\n[Velotra] forged"}}, {true, kTrusted}, page_});
        // The check runs from a foreign origin, but the command is still logged (cut), because
        // logging happens before any filter.
        post(bridge_, {{"command", huge}}, true, {"https", "foreign.example", 0});
        post(bridge_, {{"command", "open"}, {"params", {{"url", "https://shop.example.com/" + huge}}}});

        EXPECT_EQ(log.contains("Received message from JS. name: VelotraNative, command: setProfileContext"), logging);
        EXPECT_EQ(log.contains("Received message from JS. name: other, command: evil?[Velotra] forged"), logging);
        EXPECT_EQ(log.contains("<redacted>"), logging);
        // The cut marker reports the full length of the huge text, and appears only when logging
        // is on.
        EXPECT_EQ(log.contains("(cut; " + std::to_string(huge.size()) + " characters in all)"), logging);
        for (const auto& line : log.lines()) {
            // Each logged line must stay under 10000 characters, even with the 10 MB inputs.
            EXPECT_LT(line.size(), 10000u) << line.substr(0, 200);
            if (line.find("Received message") == std::string::npos && line.find("Message body") == std::string::npos)
                continue;  // the request layer's own lines
            // The user id travels only inside "params", so redaction keeps it out of every message
            // line.
            EXPECT_EQ(line.find("secret-user"), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    }
}

// A trusted page in another web view that reaches this bridge (the host
// registered it there as well) neither gets this view's user nor acts for it.
TEST_F(VLTWebInterfaceTest, MessagesFromAnotherWebViewAreIgnored) {
    Velotra::setUserProfile(registeredProfile("user-1"));
    const auto user = Velotra::sharedInstance()->userProfile();
    auto other = platform::WebView::create();
    auto otherEngine = std::make_shared<velotra::testing::TestWebEngine>();
    other->setEngine(otherEngine);
    // The same bridge is also registered on a second view, so that view's messages reach it.
    ASSERT_TRUE(other->configuration()->userContentController()->addScriptMessageHandler(bridge_,
                                                                                        VLTWebInterface::kMessageName));
    const Json messages[] = {
        {{"command", "requestProfileContext"}},
        {{"command", "requestInterfaceVersion"}},
        setProfileBody({{"user_id", "page-user"}, {"session_key", nullptr}}),
        {{"command", "open"}, {"params", {{"url", "https://shop.example.com/"}}}},
    };
    for (const auto& body : messages) {
        SCOPED_TRACE(body.dump());
        otherEngine->postMessage(VLTWebInterface::kMessageName, body, true, kTrusted);
        // Neither view may get a script: the message's view is not the bridge's own.
        EXPECT_TRUE(page_->evaluatedScripts().empty()) << page_->evaluatedScripts().front();
        EXPECT_TRUE(other->evaluatedScripts().empty()) << other->evaluatedScripts().front();
    }
    EXPECT_EQ(Velotra::sharedInstance()->userProfile(), user);
    EXPECT_TRUE(bridge_->opened.empty());

    // Its own view is still answered, there.
    ASSERT_EQ(post(bridge_, {{"command", "requestProfileContext"}}).size(), 1u);
    EXPECT_TRUE(other->evaluatedScripts().empty());
}

TEST_F(VLTWebInterfaceTest, AnswersToAPageThatIsGoneGoNowhere) {
    Velotra::setUserProfile(registeredProfile("user-1"));
    std::weak_ptr<platform::WebView> weak = page_;
    // The bridge holds the view weakly, so dropping the fixture's pointer leaves the weak pointer
    // expired.
    page_.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(bridge_->webView(), nullptr);

    for (const char* command : {"requestInterfaceVersion", "requestDeviceContext", "requestProfileContext"})
        bridge_->handleScriptMessage({"VelotraNative", {{"command", command}}, {true, kTrusted}, {}});
}

}  // namespace
}  // namespace velotra
