/*
 * Checks URL parsing, query-item decoding and the percent-encoding helpers against fixed strings
 * with known results, so the cases also show which syntax the parser accepts.
 */
#include <velotra/platform/Foundation/URL.h>

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(URLTest, SplitsTheGenericSyntaxKeepingCase) {
    // The user info "user:pw" is dropped from the host, and the port is split off as a number.
    auto url = URL::parse("KestRad://user:pw@AppStore:8080/a/b?x=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "KestRad");
    EXPECT_EQ(url->host(), "AppStore");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/a/b");
    EXPECT_EQ(url->query(), "x=1");
    EXPECT_EQ(url->fragment(), "frag");

    // Without "//" there is no authority, so the "@" stays in the path and host() is nil rather
    // than empty.
    auto noAuthority = URL::parse("mailto:someone@example.com");
    ASSERT_TRUE(noAuthority);
    EXPECT_EQ(noAuthority->scheme(), "mailto");
    EXPECT_FALSE(noAuthority->host());
    EXPECT_FALSE(noAuthority->query());

    // A bracketed IPv6 host keeps its brackets, and the colons inside them are not taken for a
    // port separator.
    auto ipv6 = URL::parse("http://[::1]:80/");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host(), "[::1]");
}

TEST(URLTest, RefusesTextThatIsNotAURL) {
    // The cases are, in order: empty text, a space, a non-hex escape, a short escape, a scheme
    // starting with a digit, a port out of range, a port with a letter, raw non-ASCII bytes, an
    // unclosed bracket and a quote.
    for (const char* text : {"", "http://a b", "http://a/%zz", "http://a/%4", "1http://a", "http://a:99999/",
                             "http://a:8x/", "http://a/\xc3\xa9", "http://[::1/", "http://a/\"q\""}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
}

TEST(URLTest, QueryItemsAreDecodedInOrderWithDuplicates) {
    // "+" decodes to itself, "flag" has no "=" so its value is nil, "%FF" decodes to bytes that
    // are not UTF-8 so its value is nil too, and "=v" gives an empty name.
    auto url = URL::parse("x://h?a=1&b=%2Fx%20y+z&a=2&flag&empty=&bad=%FF&=v");
    ASSERT_TRUE(url);
    auto items = url->queryItems();
    ASSERT_TRUE(items);
    std::vector<URLQueryItem> expected = {
        {"a", "1"},  {"b", "/x y+z"}, {"a", "2"}, {"flag", std::nullopt},
        {"empty", ""}, {"bad", std::nullopt}, {"", "v"},
    };
    EXPECT_EQ(*items, expected);

    // No "?" gives nil, while a bare "?" gives an empty list; the two must stay distinct.
    EXPECT_FALSE(URL::parse("x://h/path")->queryItems());
    EXPECT_TRUE(URL::parse("x://h?")->queryItems()->empty());
}

TEST(URLTest, PercentEncodeKeepsOnlyUnreservedAsciiAndRoundTrips) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"&", "%26"},
        {"=", "%3D"},
        {"+", "%2B"},
        {"/", "%2F"},
        {"%", "%25"},
        {"?#", "%3F%23"},
        {"\xC3\xA9", "%C3%A9"},            // non-ASCII bytes one by one, upper-case hex
        {std::string("\0\x7F", 2), "%00%7F"},
        {"\xE0", "%E0"},                    // locale letters (Latin-1 a grave) are not letters here
        {"key[sub]=1 2~x", "key%5Bsub%5D%3D1%202~x"},  // runs between escapes, escapes side by side
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEncode(c.text), c.encoded) << c.encoded;
        // The prefix shows that appendPercentEncoded adds to the existing text instead of
        // replacing it.
        std::string appended = "x=";
        appendPercentEncoded(appended, c.text);
        EXPECT_EQ(appended, "x=" + c.encoded);
    }
    EXPECT_EQ(percentDecode(percentEncode("a b&c=d+e/f~")), "a b&c=d+e/f~");
}
