#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>

#include <velotra/platform/Media/VastReader.h>
#include <velotra/testing/Fixtures.h>

#include <gtest/gtest.h>

namespace velotra::mivo_vast {
namespace {

TEST(MivoVastRewriteTest, RemovesClickThroughSkipOffsetAndSkipTrackingOnly) {
    const std::string media = "<MediaFiles><MediaFile>https://cdn.example/a.mp4</MediaFile></MediaFiles>";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"one-line click-through", "<VideoClicks><ClickThrough>https://a</ClickThrough><ClickTracking>t</ClickTracking></VideoClicks>",
         "<VideoClicks><ClickTracking>t</ClickTracking></VideoClicks>"},
        {"click-through with spaces, attributes and CDATA",
         "<VideoClicks>< ClickThrough id=\"c\"><![CDATA[https://a]]></ ClickThrough ></VideoClicks>", "<VideoClicks></VideoClicks>"},
        {"multi-line click-through stays", "<ClickThrough>\n  https://a\n</ClickThrough>",
         "<ClickThrough>\n  https://a\n</ClickThrough>"},
        {"closing tag on the next line stays", "<ClickThrough>https://a\n</ClickThrough>", "<ClickThrough>https://a\n</ClickThrough>"},
        {"unclosed click-through stays", "<ClickThrough>https://a" + media, "<ClickThrough>https://a" + media},
        {"two creatives on one line keep their media",
         "<Creative><Linear><VideoClicks><ClickThrough>A</ClickThrough></VideoClicks>" + media +
             "</Linear></Creative><Creative><Linear><VideoClicks><ClickThrough>B</ClickThrough></VideoClicks>" + media +
             "</Linear></Creative>",
         "<Creative><Linear><VideoClicks></VideoClicks>" + media + "</Linear></Creative><Creative><Linear><VideoClicks></VideoClicks>" +
             media + "</Linear></Creative>"},
        {"skip offset quoted", "<Linear skipoffset=\"00:00:05\">", "<Linear >"},
        {"skip offset unquoted", "<Linear skipoffset=00:00:05>", "<Linear >"},
        {"skip offset with a fraction, whole", "<Linear skipoffset=\"00:00:05.000\">", "<Linear >"},
        {"skip offset in single quotes, spaced", "<Linear skipoffset = '00:00:05'>", "<Linear >"},
        {"percentage skip offset stays", "<Linear skipoffset=\"25%\">", "<Linear skipoffset=\"25%\">"},
        {"other letter case stays", "<Linear SkipOffset=\"00:00:05\">", "<Linear SkipOffset=\"00:00:05\">"},
        {"unbalanced quote stays", "<Linear skipoffset=\"00:00:05 x>", "<Linear skipoffset=\"00:00:05 x>"},
        {"skip tracking followed by others on its line",
         "<TrackingEvents><Tracking event=\"skip\">s</Tracking><Tracking event=\"start\">a</Tracking>"
         "<Tracking event=\"complete\">c</Tracking></TrackingEvents>",
         "<TrackingEvents><Tracking event=\"start\">a</Tracking><Tracking event=\"complete\">c</Tracking></TrackingEvents>"},
        {"skip tracking unquoted", "<Tracking event=skip><![CDATA[s]]></Tracking><Tracking event=\"start\">a</Tracking>",
         "<Tracking event=\"start\">a</Tracking>"},
        {"multi-line skip tracking stays", "<Tracking event=\"skip\">\ns\n</Tracking>", "<Tracking event=\"skip\">\ns\n</Tracking>"},
        {"other events stay", "<Tracking event=\"skipped\">s</Tracking><Tracking offset=\"1\" event=\"skip\">s</Tracking>",
         "<Tracking event=\"skipped\">s</Tracking><Tracking offset=\"1\" event=\"skip\">s</Tracking>"},
        {"each step reads what the one before left",
         "<Linear skip<ClickThrough>a</ClickThrough>offset=\"00:00:05\"><Tracking event=\"sk<ClickThrough>b</ClickThrough>"
         "ip\">s</Tracking>" + media + "</Linear>",
         "<Linear >" + media + "</Linear>"},
        {"nothing to remove", "<VAST version=\"3.0\"/>", "<VAST version=\"3.0\"/>"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(removeUiRelatedTags(c.in), c.out) << c.name;
}

TEST(MivoVastRewriteTest, ServerDocumentsKeepEveryMediaFileAndTrackerButTheSkip) {
    struct Case {
        const char* fixture;
        std::size_t mediaFiles;
        std::vector<std::string> events;
    } cases[] = {
        {"vast/inline_v2.xml", 2, {"start", "firstQuartile", "complete"}},
        {"vast/inline_v4_oneline.xml", 2, {"start", "progress"}},
    };
    for (const auto& c : cases) {
        const auto result = platform::VastReader::read(removeUiRelatedTags(testing::loadFixtureText(c.fixture)));
        ASSERT_TRUE(result.ad) << c.fixture << ": " << result.error->message;
        EXPECT_EQ(result.ad->mediaFiles.size(), c.mediaFiles) << c.fixture;
        std::vector<std::string> events;
        for (const auto& [event, url] : result.ad->trackingEvents) events.push_back(event);
        EXPECT_EQ(events, c.events) << c.fixture;
        EXPECT_FALSE(result.ad->clickThrough) << c.fixture;
        EXPECT_FALSE(result.ad->skipOffset) << c.fixture;
    }
}

TEST(MivoVastRewriteTest, AHostileOneLineMegabyteIsScannedOnceAndKept) {
    // Openings without a closing tag, each of which a backtracking pattern
    // would follow to the end of the line.
    for (const std::string unit : {"<ClickThrough>x", "<Tracking event=\"skip\">", "skipoffset=\"00:00:0", "< <"}) {
        std::string text;
        while (text.size() < 1024 * 1024) text += unit;
        EXPECT_EQ(removeUiRelatedTags(text), text) << unit;
    }
}

}  // namespace
}  // namespace velotra::mivo_vast
