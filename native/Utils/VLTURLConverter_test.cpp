#include "native/Utils/VLTURLConverter.h"

#include <gtest/gtest.h>

namespace velotra {
namespace {

TEST(VLTURLConverterTest, ConvertsServerTexts) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"https://ads.example/c?id=1&x=%20y#top", "https://ads.example/c?id=1&x=%20y#top"},  // already a URL
        {"https://ads.example/c?q=a b", "https://ads.example/c?q=a%20b"},
        {"https://ads.example/a b?q=1 2?r=3", "https://ads.example/a%20b?q=1%202?r=3"},
        // Valid escapes and the fragment mark survive; a stray "%" does not.
        {"https://ads.example/c?q=50%25 off&r=%zz#sec 2", "https://ads.example/c?q=50%25%20off&r=%25zz#sec%202"},
        {"https://ads.example/c?n=한", "https://ads.example/c?n=%ED%95%9C"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<nil>"));
        const auto url = VLTURLConverter::stringToURL(c.text);
        ASSERT_EQ(url.has_value(), c.expected.has_value());
        if (url) {
            EXPECT_EQ(url->absoluteString(), *c.expected);
        }
    }
}

}  // namespace
}  // namespace velotra
