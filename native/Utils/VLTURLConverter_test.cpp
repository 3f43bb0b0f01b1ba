#include <velotra/native/Utils/VLTURLConverter.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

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

// In a single-byte locale where 0xE9 is a letter ("é" in Latin-1), the byte is
// still escaped: what a URL allows is ASCII, not what the locale calls a letter.
TEST(VLTURLConverterTest, EscapesDoNotDependOnTheLocale) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.ISO-8859-1", "de_DE.iso88591", "en_US.ISO-8859-1", "en_US.iso88591",
                             "fr_FR.ISO-8859-1", "fr_FR.iso88591"}) {
        if (std::setlocale(LC_CTYPE, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no Latin-1 locale is installed";
    const auto url = VLTURLConverter::stringToURL(std::string("https://ads.example/c?n=caf\xE9 1&m=\xB5"));
    std::setlocale(LC_CTYPE, previous.c_str());
    ASSERT_TRUE(url.has_value()) << chosen;
    EXPECT_EQ(url->absoluteString(), "https://ads.example/c?n=caf%E9%201&m=%B5");
}

}  // namespace
}  // namespace velotra
