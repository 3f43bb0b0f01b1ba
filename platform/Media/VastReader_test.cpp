/*
 * Checks VastReader on fixture documents shaped as servers publish them, on a table of refusals
 * matched by error code and by a word of the message, on declared entities, and on time strings.
 * The refusal table also pins the bounds: the size limit plus one byte, and nesting one level past
 * kMaxDepth and exactly at it.
 */
#include <velotra/platform/Media/VastReader.h>

#include <velotra/testing/Fixtures.h>
#include <velotra/testing/MediaTestSupport.h>

#include <gtest/gtest.h>

namespace velotra::platform {
namespace {

TEST(VastReaderTest, ReadsTheLinearAdOfInlineDocumentsAsServersPublishThem) {
    auto v2 = VastReader::read(testing::loadFixtureText("vast/inline_v2.xml"));
    // When reading fails, the reader's message is printed.
    ASSERT_TRUE(v2.ad) << v2.error->message;
    EXPECT_EQ(v2.ad->version, "2.0");
    EXPECT_EQ(v2.ad->adId, "7001");
    EXPECT_DOUBLE_EQ(v2.ad->durationSeconds, 15);
    ASSERT_EQ(v2.ad->mediaFiles.size(), 2u);
    // The URL sits in CDATA with whitespace around it, and trimming removes the whitespace.
    EXPECT_EQ(v2.ad->mediaFiles[0].url, "https://cdn.example/spring-640.mp4");  // CDATA inside whitespace
    EXPECT_EQ(v2.ad->mediaFiles[1].width, 1280);
    EXPECT_EQ(v2.ad->trackingEvents.size(), 4u);
    EXPECT_EQ(v2.ad->clickThrough, "https://shop.example/landing");
    EXPECT_EQ(v2.ad->skipOffset, "00:00:05");

    // One line; the companion creative comes before the linear one.
    auto v4 = VastReader::read(testing::loadFixtureText("vast/inline_v4_oneline.xml"));
    ASSERT_TRUE(v4.ad) << v4.error->message;
    EXPECT_EQ(v4.ad->version, "4.1");
    EXPECT_DOUBLE_EQ(v4.ad->durationSeconds, 30.5);
    ASSERT_EQ(v4.ad->mediaFiles.size(), 2u);  // the mezzanine is not a media file
    EXPECT_EQ(v4.ad->mediaFiles[0].delivery, "streaming");
    EXPECT_EQ(v4.ad->trackingEvents[2], std::make_pair(std::string("progress"), std::string("https://track.example/10s")));
}

using testing::vastNestedDocument;

TEST(VastReaderTest, RefusesWhatItCannotPlayWithAClearLoadError) {
    const std::string linear = "<Linear><Duration>00:00:10</Duration><MediaFiles>"
                               "<MediaFile type=\"video/mp4\">https://cdn.example/a.mp4</MediaFile></MediaFiles></Linear>";
    auto doc = [](const std::string& version, const std::string& creatives) {
        return "<VAST version=\"" + version + "\"><Ad id=\"1\"><InLine><Creatives>" + creatives +
               "</Creatives></InLine></Ad></VAST>";
    };
    // Each case names a document, the code it must produce and a word its message must contain.
    // "over the size bound" is only spaces and still fails on size, because size is checked before
    // parsing. The deep case with a comment and a quoted "</a>" shows that neither changes the
    // depth count. A document exactly kMaxDepth deep passes the scan and fails later with kNoAd.
    struct Case {
        const char* name;
        std::string document;
        std::int64_t code;
        const char* says;
    } cases[] = {
        {"wrapper", testing::loadFixtureText("vast/wrapper_v3.xml"), vast_error::kWrapper, "wrapper"},
        {"companion only", doc("3.0", "<Creative><CompanionAds/></Creative>"), vast_error::kNoLinearCreative, "linear"},
        {"no media file", doc("3.0", "<Creative><Linear><Duration>00:00:10</Duration><MediaFiles/></Linear></Creative>"),
         vast_error::kNoMediaFile, "media file"},
        {"blank media file", doc("3.0", "<Creative><Linear><Duration>00:00:10</Duration><MediaFiles><MediaFile> "
                                        "</MediaFile></MediaFiles></Linear></Creative>"),
         vast_error::kNoMediaFile, "media file"},
        {"no duration", doc("3.0", "<Creative><Linear><MediaFiles><MediaFile>https://a/b.mp4</MediaFile>"
                                   "</MediaFiles></Linear></Creative>"),
         vast_error::kNoDuration, "duration"},
        {"malformed", doc("3.0", "<Creative>" + linear), vast_error::kMalformedXML, "malformed"},
        {"cut short", testing::loadFixtureText("vast/inline_v2.xml").substr(0, 500), vast_error::kMalformedXML, "malformed"},
        {"not VAST", "<html><body/></html>", vast_error::kNotVast, "root"},
        {"VAST 1", doc("1.0", "<Creative>" + linear + "</Creative>"), vast_error::kUnsupportedVersion, "version"},
        {"no ad", "<VAST version=\"4.0\"/>", vast_error::kNoAd, "no ad"},
        {"empty", "", vast_error::kMalformedXML, "malformed"},
        {"over the size bound", std::string(VastReader::kMaxDocumentBytes + 1, ' '), vast_error::kTooLarge, "bytes"},
        {"nested too deep", vastNestedDocument(VastReader::kMaxDepth + 1), vast_error::kTooDeep, "deeper"},
        {"nested too deep, comments and values passed over",
         "<!-- <a> -->" + vastNestedDocument(VastReader::kMaxDepth + 1) + "<b c=\"</a>\"/>", vast_error::kTooDeep, "deeper"},
        {"nested as deep as read", vastNestedDocument(VastReader::kMaxDepth), vast_error::kNoAd, "no ad"},
    };
    // Every refusal is checked the same way: no ad, the reader's domain, the code, then the
    // message word.
    for (const auto& c : cases) {
        auto result = VastReader::read(c.document);
        EXPECT_FALSE(result.ad) << c.name;
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->domain, vast_error::kDomain) << c.name;
        EXPECT_EQ(result.error->code, c.code) << c.name << ": " << result.error->message;
        EXPECT_NE(result.error->message.find(c.says), std::string::npos) << c.name << ": " << result.error->message;
    }
}

TEST(VastReaderTest, ExpandsNoEntityThatADocumentTypeDeclares) {
    // The DOCTYPE declares an entity, and the reader must leave &big; as written.
    auto result = VastReader::read(
        "<!DOCTYPE VAST [<!ENTITY big \"https://evil.example/x.mp4\">]><VAST version=\"3.0\"><Ad><InLine><Creatives>"
        "<Creative><Linear><Duration>00:00:10</Duration><MediaFiles><MediaFile>https://cdn.example/&big;&amp;.mp4"
        "</MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>");
    ASSERT_TRUE(result.ad);
    // &big; stays literal, while the predefined &amp; becomes &.
    EXPECT_EQ(result.ad->mediaFiles[0].url, "https://cdn.example/&big;&.mp4");
}

TEST(VastReaderTest, TimesAreHoursMinutesSecondsWithAnOptionalFraction) {
    EXPECT_EQ(VastReader::parseTime("00:00:05"), 5.0);
    // 3600 + 120 + 3 + 0.25 = 3723.25.
    EXPECT_EQ(VastReader::parseTime("01:02:03.250"), 3723.25);
    // Each bad string fails a different check. "" and "5" are too short, and so is "00:00:5" at
    // seven characters. "00:60:00" has 60 minutes, and a bare or non-digit fraction is refused.
    // "-0:00:05" starts with a non-digit, and "25%" is too short.
    for (const char* bad : {"", "5", "00:00:5", "00:60:00", "00:00:05.", "00:00:05.x", "-0:00:05", "25%"})
        EXPECT_EQ(VastReader::parseTime(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace velotra::platform
