/*
 * Finds recorded fixtures under testing/fixtures in the tree named by the VELOTRA_SOURCE_DIR
 * macro, and reads them as raw text or parses them as JSON. A name without an extension gets
 * ".json", and a file that cannot be opened throws.
 */
#include <velotra/testing/Fixtures.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velotra::testing {

std::filesystem::path sourceRoot() { return std::filesystem::path(VELOTRA_SOURCE_DIR); }

std::filesystem::path fixturePath(const std::string& name) {
    std::filesystem::path path = sourceRoot() / "testing" / "fixtures" / name;
    // "ads" becomes "ads.json", while "vast.xml" keeps its name; any extension at all suppresses
    // the suffix.
    if (!path.has_extension()) path += ".json";
    return path;
}

std::string loadFixtureText(const std::string& name) {
    auto path = fixturePath(name);
    // Opened in binary mode so the text comes back byte for byte, with no line-ending translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("fixture not found: " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Json loadFixture(const std::string& name) {
    return Json::parse(loadFixtureText(name));
}

}  // namespace velotra::testing
