/*
 * Checks the VAST rewrite against tables of inputs and expected outputs, each run by expectRewrite
 * through both entry points, so the copying path and the in-place path must agree byte for byte.
 * The first two tests pin the removal rules and the reading of markup. The third passes fixture
 * documents through the rewrite and then VastReader, and checks what the parsed ad still holds.
 * The last feeds megabyte-long one-line texts that the rewrite must leave unchanged.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>

#include <velotra/platform/Media/VastReader.h>
#include <velotra/testing/Fixtures.h>

#include <gtest/gtest.h>

namespace velotra::mivo_vast {
namespace {

// Both ways of rewriting give `out`: into a copy, and in the text's own buffer.
void expectRewrite(const std::string& in, const std::string& out, const char* name) {
    // The copy path starts from an empty string, so Cut appends what is kept; the in-place call
    // below passes a string whose buffer is the text itself, so Cut moves kept bytes down with
    // memmove instead.
    EXPECT_EQ(removeUiRelatedTags(in), out) << name << " (copy)";
    // A fresh copy is needed because the in-place call overwrites and shortens the string it is
    // given.
    std::string own = in;
    removeUiRelatedTagsInPlace(own);
    EXPECT_EQ(own, out) << name << " (in place)";
}

TEST(MivoVastRewriteTest, RemovesClickThroughSkipOffsetAndSkipTrackingOnly) {
    // Appended after an unclosed click-through to show that the element stays open to the end and
    // nothing after it is dropped.
    const std::string media = "<MediaFiles><MediaFile>https://cdn.example/a.mp4</MediaFile></MediaFiles>";
    struct Case {
        const char* name;
        std::string in;
        // In "a skip tracker once its skip offset is gone", skipoffset is cut and not counted as
        // an attribute, so event="skip" is the one attribute left and the whole element goes. In
        // "multi-line skip tracking stays when skip offsets around it go", the cuts inside the
        // kept element still happen.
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
        {"multi-line skip tracking stays when skip offsets around it go",
         "<Linear skipoffset=\"00:00:05\"><Tracking event=\"skip\">\nhttps://track.example/skip<Icon skipoffset=\"00:00:05\"/>"
         "</Tracking>",
         "<Linear ><Tracking event=\"skip\">\nhttps://track.example/skip<Icon /></Tracking>"},
        {"other events stay", "<Tracking event=\"skipped\">s</Tracking><Tracking offset=\"1\" event=\"skip\">s</Tracking>",
         "<Tracking event=\"skipped\">s</Tracking><Tracking offset=\"1\" event=\"skip\">s</Tracking>"},
        {"a skip tracker once its skip offset is gone", "<Tracking skipoffset=\"00:00:05\" event=\"skip\">s</Tracking>", ""},
        {"a skip offset inside another attribute's value stays", "<Linear data=\"skipoffset=00:00:05\">",
         "<Linear data=\"skipoffset=00:00:05\">"},
        {"a name that only begins with ClickThrough stays", "<ClickThroughs>a</ClickThroughs>", "<ClickThroughs>a</ClickThroughs>"},
        {"nothing to remove", "<VAST version=\"3.0\"/>", "<VAST version=\"3.0\"/>"},
        {"empty", "", ""},
    };
    // Each case runs through both rewrites; its name labels any failure, with the path that
    // failed.
    for (const auto& c : cases) expectRewrite(c.in, c.out, c.name);
}

// Markup is read as markup: a self-closing element ends where it stands, a
// CDATA section or a comment is text whatever it holds, and what is not
// removed stays byte for byte.
TEST(MivoVastRewriteTest, WellFormedDocumentsKeepEveryOtherElement) {
    // One ad of a pod. `gap` stands between its elements, so "\n" spreads the ad over lines while
    // "" keeps it on one line. The click-through markup given sits inside VideoClicks.
    auto ad = [](int n, const std::string& clickThrough, const char* gap) {
        const std::string id = std::to_string(n);
        return "<Ad id=\"" + id + "\"><InLine><Creatives><Creative><Linear>" + gap + "<MediaFiles><MediaFile>https://cdn.example/" +
               id + ".mp4</MediaFile></MediaFiles>" + gap + "<VideoClicks>" + gap + clickThrough + gap +
               "<ClickTracking>https://t.example/" + id + "</ClickTracking>" + gap + "</VideoClicks>" + gap +
               "</Linear></Creative></Creatives></InLine></Ad>";
    };
    // Two ads inside a VAST root. The expected output is the same pod built with empty
    // click-throughs, since nothing else is removed.
    auto pod = [&](const char* gap, const std::string& first, const std::string& second) {
        return "<VAST version=\"3.0\">" + ad(1, first, gap) + gap + ad(2, second, gap) + "</VAST>";
    };
    // Its content holds no line break, so it is removed even in the pod whose gaps are line
    // breaks: only the lines between its own opening and closing tags count.
    const std::string two = "<ClickThrough>https://two.example</ClickThrough>";
    struct Case {
        const char* name;
        std::string in;
        // In "a closing tag that closes nothing stops the removal", the leading stray closing tag
        // clears the open stack and sets the lost state, so the later click-through stays. The
        // skip offset is still cut, because cutting it needs no open element.
        std::string out;
    } cases[] = {
        {"two-ad pod, self-closing click-through, one line", pod("", "<ClickThrough/>", two), pod("", "", "")},
        {"two-ad pod, self-closing click-throughs, one line", pod("", "<ClickThrough />", "<ClickThrough id=\"c\"/>"),
         pod("", "", "")},
        {"two-ad pod, self-closing click-through, lines", pod("\n", "<ClickThrough/>", two), pod("\n", "", "")},
        {"CDATA holding the closing tag",
         "<TrackingEvents><Tracking event=\"skip\"><![CDATA[https://t.example/s?</Tracking>]]></Tracking>"
         "<Tracking event=\"start\"><![CDATA[https://t.example/a]]></Tracking></TrackingEvents>",
         "<TrackingEvents><Tracking event=\"start\"><![CDATA[https://t.example/a]]></Tracking></TrackingEvents>"},
        {"CDATA of a kept element holding a click-through",
         "<ClickTracking><![CDATA[<ClickThrough>a</ClickThrough>]]></ClickTracking>",
         "<ClickTracking><![CDATA[<ClickThrough>a</ClickThrough>]]></ClickTracking>"},
        {"comment holding a tag",
         "<!-- <ClickThrough> --><VideoClicks><ClickThrough>https://a</ClickThrough><ClickTracking>t</ClickTracking></VideoClicks>",
         "<!-- <ClickThrough> --><VideoClicks><ClickTracking>t</ClickTracking></VideoClicks>"},
        {"comment inside a removed element", "<ClickThrough><!-- </ClickThrough> -->https://a</ClickThrough><X/>", "<X/>"},
        {"a value holding a closing bracket", "<Linear data=\"a>b\" skipoffset=\"00:00:05\"><Tracking event='skip'>s</Tracking></Linear>",
         "<Linear data=\"a>b\" ></Linear>"},
        {"a tracking element inside a skip tracker's sibling stays",
         "<Tracking event=\"start\"><Tracking event=\"skip\">s</Tracking>a</Tracking>", "<Tracking event=\"start\">a</Tracking>"},
        {"a closing tag that closes nothing stops the removal",
         "</ClickThrough><ClickThrough>a</ClickThrough><Linear skipoffset=\"00:00:05\">",
         "</ClickThrough><ClickThrough>a</ClickThrough><Linear >"},
    };
    for (const auto& c : cases) expectRewrite(c.in, c.out, c.name);
}

TEST(MivoVastRewriteTest, ServerDocumentsKeepEveryMediaFileAndTrackerButTheSkip) {
    struct Case {
        const char* fixture;
        std::size_t mediaFiles;
        // The event names expected, in order, after the rewrite; no list holds "skip".
        std::vector<std::string> events;
    } cases[] = {
        {"vast/inline_v2.xml", 2, {"start", "firstQuartile", "complete"}},
        {"vast/inline_v4_oneline.xml", 2, {"start", "progress"}},
    };
    for (const auto& c : cases) {
        // The rewritten text is parsed, and every check below is made on the parsed ad rather than
        // on the text.
        const auto result = platform::VastReader::read(removeUiRelatedTags(testing::loadFixtureText(c.fixture)));
        // ASSERT ends this case's test at a parse failure, before result.ad is used below; the
        // error message is only built when the assertion fails.
        ASSERT_TRUE(result.ad) << c.fixture << ": " << result.error->message;
        EXPECT_EQ(result.ad->mediaFiles.size(), c.mediaFiles) << c.fixture;
        std::vector<std::string> events;
        // Only event names are compared, in the order the reader yields them; the URLs are
        // ignored.
        for (const auto& [event, url] : result.ad->trackingEvents) events.push_back(event);
        EXPECT_EQ(events, c.events) << c.fixture;
        // Both fields must be empty once the rewrite has taken out the click-through and the
        // time-valued skip offsets.
        EXPECT_FALSE(result.ad->clickThrough) << c.fixture;
        EXPECT_FALSE(result.ad->skipOffset) << c.fixture;
    }
}

TEST(MivoVastRewriteTest, AHostileOneLineMegabyteIsScannedOnceAndKept) {
    // Openings without a closing tag, each of which a backtracking pattern
    // would follow to the end of the line.
    for (const std::string unit : {"<ClickThrough>x", "<Tracking event=\"skip\">", "skipoffset=\"00:00:0", "< <"}) {
        // Whole units are appended until the text reaches a megabyte, so it may run slightly past
        // that size.
        std::string text;
        while (text.size() < 1024 * 1024) text += unit;
        // The click-through and skip-tracking units open elements that never close: the stack
        // fills to kMaxElementDepth and removal stops. The skip offset unit holds no "<", and in
        // "< <" no "<" is followed by a name. The output must therefore equal the input.
        EXPECT_EQ(removeUiRelatedTags(text), text) << unit;
    }
}

}  // namespace
}  // namespace velotra::mivo_vast
