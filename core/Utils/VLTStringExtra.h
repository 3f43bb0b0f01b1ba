#pragma once

#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velotra {

/// `mvStringByReplacing:with:`: every occurrence of `target` replaced by
/// `replacement`, left to right, without rescanning inserted text. An empty
/// target changes nothing.
std::string mvStringByReplacing(std::string_view text, std::string_view target,
                                               std::string_view replacement);

/// `mvStringByReplacing:withInteger:`: every occurrence replaced by the
/// decimal text of the integer.
std::string mvStringByReplacing(std::string_view text, std::string_view target,
                                               std::int32_t replacement);

/// `mvStringByEncodingURLFormat`: percent-encodes (%XX, upper-case hex) every
/// byte outside what a URL query allows: unreserved characters, sub-delimiters,
/// ":", "@", "/" and "?" stay as they are.
std::string mvStringByEncodingURLFormat(std::string_view text);

/// `mvDictionaryFromQueryComponents`: the query of the text read as a URL, as
/// a dictionary. Components are split at "&", then at "="; one without "=" is
/// skipped, otherwise the first part is the key and the second the value
/// (further parts dropped), both percent-decoded ("+" stays "+"); a later key
/// replaces an earlier one. Text that is no URL, or a URL without a query,
/// gives an empty dictionary; nil when a key or value does not decode to UTF-8.
std::optional<std::map<std::string, std::string>> mvDictionaryFromQueryComponents(
    std::string_view text);

/// `mvTransformToJsonDictionary`: the text parsed as a JSON object; nil when it
/// is not valid JSON or its top level is not an object.
std::optional<Json> mvTransformToJsonDictionary(std::string_view text);

}  // namespace velotra
