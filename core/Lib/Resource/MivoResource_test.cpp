/*
 * Checks how resources are found. The folder comes from VELOTRA_RESOURCE_DIR when it is set. Texts
 * fall back from the preferred language to English and then to the key itself. Images are picked
 * by the screen's scale and stay confined to their folder. The fixture gives each test an empty
 * folder of its own, the language de-AT and a 2× screen, so lookups depend only on what the test
 * writes. The installed-resource tests drop the variable and scan the kit's sources so that every
 * literal image or text name they use must be shipped; a last test pins a few palette values.
 */
#include <velotra/core/Lib/Resource/MivoResource.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Lib/Resource/MivoResourceExtensions.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace velotra {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A PNG header claiming the given pixel size (enough for the size read).
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    // The explicit length keeps the embedded zero bytes, where the C-string constructor would
    // stop; width and height follow as the next eight bytes.
    std::string d("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {width, height}) {
        // Big-endian, most significant byte first: 48 becomes 00 00 00 30.
        for (int shift = 24; shift >= 0; shift -= 8) d.push_back(static_cast<char>((v >> shift) & 0xff));
    }
    return d;
}

/// Points $VELOTRA_RESOURCE_DIR at a folder of the test's own.
class MivoResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the current test so tests never share files, and remove_all clears whatever
        // an earlier run left behind.
        dir_ = testing::tempDirectory() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("VELOTRA_RESOURCE_DIR", dir_.c_str(), 1);
        platform::Services::device()->setPreferredLanguages(std::vector<std::string>{"de-AT"});
        // The scale of 2.0 makes @2x the preferred image variant in the image test.
        platform::Services::device()->setMainScreen(platform::ScreenFacts{390, 844, 2.0});
    }
    void TearDown() override { ::unsetenv("VELOTRA_RESOURCE_DIR"); }
    fs::path dir_;
};

TEST_F(MivoResourceTest, LocalizedStringFallsBackToLanguageThenEnglishThenKey) {
    writeFile(dir_ / "Strings" / "de.json", R"({"greeting": "Hallo", "count": 3})");
    writeFile(dir_ / "Strings" / "en.json", R"({"greeting": "Hello", "farewell": "Bye"})");
    EXPECT_EQ(MivoResource::resourceDirectory(), dir_);
    // de.json serves the preference de-AT.
    EXPECT_EQ(MivoResource::localizedString("greeting"), "Hallo");
    // farewell is missing from de.json, so it comes from en.json; a key found in neither table
    // comes back unchanged.
    EXPECT_EQ(MivoResource::localizedString("farewell"), "Bye");
    EXPECT_EQ(MivoResource::localizedString("vlt_missing_key"), "vlt_missing_key");

    platform::Services::device()->setPreferredLanguages(std::vector<std::string>{"fr-FR"});
    // No fr.json exists, so a French preference goes straight to English.
    EXPECT_EQ(MivoResource::localizedString("greeting"), "Hello");
}

TEST_F(MivoResourceTest, BrokenOrMissingTablesGiveTheKey) {
    // An unterminated array is not a usable table, and with no en.json either, only the key is
    // left.
    writeFile(dir_ / "Strings" / "de.json", "[\"not an object\"");
    EXPECT_EQ(MivoResource::localizedString("greeting"), "greeting");
    ::setenv("VELOTRA_RESOURCE_DIR", (dir_ / "nowhere").c_str(), 1);
    EXPECT_EQ(MivoResource::localizedString("greeting"), "greeting");
}

TEST_F(MivoResourceTest, ImageWithNamePrefersTheScreenScaleAndStaysInItsFolder) {
    writeFile(dir_ / "Images" / "close.png", pngHeader(24, 24));
    writeFile(dir_ / "Images" / "close@2x.png", pngHeader(48, 48));
    writeFile(dir_ / "Images" / "close@3x.png", pngHeader(72, 72));
    writeFile(dir_ / "secret.png", pngHeader(1, 1));

    auto image = MivoResource::imageWithName("close");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name, "close");
    EXPECT_EQ(image->scale, 2.0);
    // Size is in points: 48 pixels at scale 2 gives 24, and further below 72 pixels at scale 3
    // gives 24 again.
    EXPECT_EQ(image->size, (platform::Size{24, 24}));

    fs::remove(dir_ / "Images" / "close@2x.png");
    image = MivoResource::imageWithName("close");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale, 3.0);
    EXPECT_EQ(image->size, (platform::Size{24, 24}));

    // Empty, dot, traversal and slashed names all give null, so secret.png beside the Images
    // folder stays out of reach.
    for (const char* name : {"missing", "", ".", "..", "../secret", "sub/close"}) {
        EXPECT_EQ(MivoResource::imageWithName(name), nullptr) << name;
    }
}

TEST(MivoResourceInstalledTest, ShippedResourcesAreFoundWithoutTheEnvironment) {
    ::unsetenv("VELOTRA_RESOURCE_DIR");
    // With the variable unset, the lookup must still reach a folder that holds at least en.json.
    EXPECT_TRUE(fs::is_regular_file(MivoResource::resourceDirectory() / "Strings" / "en.json"));
}

// Every image and text key that the kit's own sources name is shipped: a key
// missing from the folder shows as nothing (an image) or as the key itself
// (a text) on the host's screen.
TEST(MivoResourceInstalledTest, EveryKeyTheSourcesNameIsShipped) {
    ::unsetenv("VELOTRA_RESOURCE_DIR");
    const fs::path root = velotra::testing::sourceRoot();
    // Captures the function name and the first argument when that argument is a string literal;
    // calls that pass a variable are not seen.
    const std::regex call(R"re((imageWithName|localizedString)\(\s*"([^"]*)")re");
    std::set<std::string> images, texts;
    for (const char* folder : {"core", "Lib", "native", "Libraries", "feed", "interstitial", "webbridge", "widget"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto& path = entry.path();
            const auto ext = path.extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            // Test sources are skipped, so names such as close or vlt_missing_key that only tests
            // use need not ship.
            if (path.stem().string().ends_with("_test")) continue;
            std::stringstream source;
            source << std::ifstream(path).rdbuf();
            const std::string text = source.str();
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
                ((*it)[1] == "imageWithName" ? images : texts).insert((*it)[2]);
        }
    }
    // The scan itself works: it finds names of the browser, its badge and the feed.
    EXPECT_TRUE(images.count("mivo_arrow_left_icon") && images.count("mivo_point_check_icon"));
    EXPECT_TRUE(texts.count("mv_browser_landing_reward_how_to_title") && texts.count("mv_feed_category_sns"));

    for (const auto& name : images) EXPECT_NE(MivoResource::imageWithName(name), nullptr) << "image " << name;
    std::stringstream english;
    english << std::ifstream(MivoResource::resourceDirectory() / "Strings" / "en.json").rdbuf();
    // With exceptions off, bad JSON yields a discarded value, which then fails the is_object check
    // instead of throwing.
    const auto table = nlohmann::json::parse(english.str(), nullptr, false);
    ASSERT_TRUE(table.is_object());
    for (const auto& key : texts) {
        auto value = table.find(key);
        // A key that is present but has an empty or non-string value counts as missing.
        EXPECT_TRUE(value != table.end() && value->is_string() && !value->get_ref<const std::string&>().empty())
            << "text " << key;
    }
}

TEST(MivoPaletteTest, ValuesAndDimension) {
    EXPECT_EQ(MivoColor::trn_primary(), (platform::Color{0.957, 0.263, 0.212, 1}));
    EXPECT_EQ(MivoColor::trn_black087(), (platform::Color{0, 0, 0, 0.87}));
    EXPECT_EQ(MivoColor::trn_white005(), (platform::Color{1, 1, 1, 0.05}));
    EXPECT_EQ(MivoColor::trn_Feed_theme_dark(), (platform::Color{0.188, 0.31, 0.996, 1}));
    EXPECT_EQ(MivoResource::tarnell_bottom_sheet_corner_radius, 8.0);
}

}  // namespace
}  // namespace velotra
