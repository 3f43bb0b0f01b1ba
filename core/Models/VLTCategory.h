#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Json.h>

#include <optional>
#include <string>

namespace velotra {

/// The category of an article. Read-only.
class VELOTRA_EXPORT VLTCategory {
public:
    /// `initWithDictionary:`. Lenient: anything that is not an object reads as
    /// an empty one (every field nil).
    explicit VLTCategory(const Json& dictionary);
    VLTCategory() = delete;

    /// "id": text as sent; a number becomes its decimal text.
    const std::optional<std::string>& Id() const { return Id_; }
    const std::optional<std::string>& name() const { return name_; }
    const std::optional<std::string>& translation() const { return translation_; }
    const std::optional<std::string>& iconUrl() const { return iconUrl_; }

private:
    std::optional<std::string> Id_;
    std::optional<std::string> name_;
    std::optional<std::string> translation_;
    std::optional<std::string> iconUrl_;
};

}  // namespace velotra
