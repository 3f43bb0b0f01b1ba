#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Json.h>

#include <optional>
#include <string>

namespace velotra {

/// The channel that published an article. Read-only.
class VELOTRA_EXPORT VLTChannel {
public:
    /// `initWithDictionary:`. Lenient: anything that is not an object reads as
    /// an empty one (every field nil).
    explicit VLTChannel(const Json& dictionary);
    VLTChannel() = delete;

    /// "id" as text.
    const std::optional<std::string>& Id() const { return Id_; }
    const std::optional<std::string>& name() const { return name_; }
    const std::optional<std::string>& iconUrl() const { return iconUrl_; }
    const std::optional<std::string>& category() const { return category_; }

private:
    std::optional<std::string> Id_;
    std::optional<std::string> name_;
    std::optional<std::string> iconUrl_;
    std::optional<std::string> category_;
};

}  // namespace velotra
