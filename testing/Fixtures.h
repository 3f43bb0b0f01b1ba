#pragma once

#include <velotra/platform/Foundation/Json.h>

#include <filesystem>
#include <string>

namespace velotra::testing {

/// Recorded server replies in testing/fixtures/ (ads pages, articles pages,
/// video metadata, VAST documents). `name` is the file name; one without an
/// extension is a ".json" file.

/// The source tree's root folder.
std::filesystem::path sourceRoot();
/// The fixture's path in the source tree.
std::filesystem::path fixturePath(const std::string& name);
/// The fixture's text as stored. Throws std::runtime_error when it is missing.
std::string loadFixtureText(const std::string& name);
/// The fixture parsed. Throws when it is missing or not JSON.
Json loadFixture(const std::string& name);

}  // namespace velotra::testing
