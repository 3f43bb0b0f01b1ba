/*
 * Checks the scheme tests against a table of URLs: exact names are matched ignoring case, and a
 * name that only starts with a known scheme counts as a deep link. The authority reader is checked
 * with and without an authority.
 */
#include <velotra/core/Utils/VLTURLExtra.h>

#include <gtest/gtest.h>

using namespace velotra;
using platform::URL;

TEST(VLTURLExtraTest, SchemesAreExactAndIgnoreCase) {
    struct Case {
        const char* url;
        bool file, http, deepLink;
    } cases[] = {
        {"http://a.example", false, true, false},   {"HTTPS://a.example", false, true, false},
        {"httpfoo://a", false, false, true},         {"file:///tmp/x", true, false, false},
        {"Data:text/plain,x", true, false, false},   {"filemaker://open", false, false, true},
        {"dataviz://x", false, false, true},         {"myapp://open?id=1", false, false, true},
        {"/relative/path", false, false, false},
    };
    // Each case must parse first. A relative path parses but has no scheme, so all three tests are
    // false for it.
    for (const auto& c : cases) {
        auto url = URL::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(VLTURLIsFileScheme(*url), c.file) << c.url;
        EXPECT_EQ(VLTURLIsHttpScheme(*url), c.http) << c.url;
        EXPECT_EQ(VLTURLIsDeepLinkScheme(*url), c.deepLink) << c.url;
    }
    // User information and port are kept as written. A mailto URL has no authority, so nothing is
    // returned.
    EXPECT_EQ(VLTURLGetAuthority(*URL::parse("https://u:p@h.example:8443/x?y")), "u:p@h.example:8443");
    EXPECT_EQ(VLTURLGetAuthority(*URL::parse("mailto:a@b.example")), std::nullopt);
}
