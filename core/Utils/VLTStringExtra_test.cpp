/*
 * Tests the string helpers against fixed outputs. It covers replacement without rescanning and
 * which bytes percent-encoding keeps. It covers query parsing with duplicates, empty keys or
 * values, extra '=' and failing decodes. It checks that only JSON objects parse, and that
 * jsonStringify always yields an object's text.
 */
#include <velotra/core/Utils/VLTStringExtra.h>

#include <velotra/core/Utils/VLTDictionaryJSON.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velotra {
namespace {

using Query = std::map<std::string, std::string>;

TEST(VLTStringExtraTest, Replacing) {
    EXPECT_EQ(mvStringByReplacing("{a}-{a}-{b}", "{a}", "x"), "x-x-{b}");
    EXPECT_EQ(mvStringByReplacing("aaa", "a", "aa"), "aaaaaa") << "inserted text is not searched again";
    EXPECT_EQ(mvStringByReplacing("abc", "", "x"), "abc");
    // The integer overload writes the sign too.
    EXPECT_EQ(mvStringByReplacing("id=[ID]&n=[ID]", "[ID]", -42), "id=-42&n=-42");
}

TEST(VLTStringExtraTest, EncodingKeepsWhatAQueryAllows) {
    EXPECT_EQ(mvStringByEncodingURLFormat("AZaz09-._~!$&'()*+,;=:@/?"), "AZaz09-._~!$&'()*+,;=:@/?");
    // Each byte outside the allowed set becomes '%' plus two upper-case hex digits, '%' itself
    // included.
    EXPECT_EQ(mvStringByEncodingURLFormat("a b%#[]\"<>{}|\\^`"), "a%20b%25%23%5B%5D%22%3C%3E%7B%7D%7C%5C%5E%60");
    // é is two UTF-8 bytes, so it yields two escapes; the newline is 0A.
    EXPECT_EQ(mvStringByEncodingURLFormat("é\n"), "%C3%A9%0A");
}

TEST(VLTStringExtraTest, QueryComponents) {
    struct Case {
        const char* text;
        std::optional<Query> expected;
    } cases[] = {
        {"https://x.example/p?a=1&b=x%20y&a=3&c", Query{{"a", "3"}, {"b", "x y"}}},
        {"https://x.example/?a=b=c", Query{{"a", "b"}}},
        {"https://x.example/?k=&=v&p=1+2", Query{{"k", ""}, {"", "v"}, {"p", "1+2"}}},
        {"https://x.example/?n%C3%A9=%E2%9C%93#frag", Query{{"né", "✓"}}},
        {"https://x.example/path", Query{}},
        {"not a url", Query{}},
        {"https://x.example/?a=%FF", std::nullopt},  // decodes to bytes that are not UTF-8
        {"https://x.example/?%C3=1", std::nullopt},
    };
    // In the first case "a=3" replaces "a=1" and the bare "c" is dropped; "+" stays "+" and the
    // fragment is not part of the query.
    for (const auto& c : cases) {
        EXPECT_EQ(mvDictionaryFromQueryComponents(c.text), c.expected) << c.text;
    }
}

TEST(VLTStringExtraTest, JsonDictionaryOnlyFromAnObject) {
    auto parsed = mvTransformToJsonDictionary(R"({"a":1,"b":[true,null]})");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)["a"], 1);
    // Arrays and scalars are valid JSON but not objects; the empty text, an unclosed brace, a
    // missing value and a lone 0xFF byte are not valid at all.
    for (const char* text : {"[1,2]", "\"text\"", "3", "null", "", "{", "{\"a\":}", "\xff"}) {
        EXPECT_EQ(mvTransformToJsonDictionary(text), std::nullopt) << text;
    }
}

TEST(VLTDictionaryJSONTest, AlwaysAnObjectsText) {
    EXPECT_EQ(jsonStringify(Json::object()), "{}");
    EXPECT_EQ(jsonStringify(Json{{"a", 1}, {"b", "x/y"}, {"c", Json::array({true, nullptr})}}),
              R"({"a":1,"b":"x/y","c":[true,null]})");
    // Arrays and null also give the empty object's text, not their own.
    EXPECT_EQ(jsonStringify(Json::array()), "{}");
    EXPECT_EQ(jsonStringify(Json()), "{}");
    // Bad UTF-8 would make the serialiser fail; it is replaced instead.
    EXPECT_EQ(jsonStringify(Json{{"k", std::string("a\xff")}}), "{\"k\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace velotra
