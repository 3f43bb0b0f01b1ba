#include <velotra/core/Network/VLTHttpClient.h>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace velotra::http {

std::string jsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Builds a reply's value while it is parsed, the way the parser's own
// builder does, but leaves out every null-valued key of an object (a later
// duplicate key still replaces an earlier one, and a null one removes it;
// nulls inside arrays stay) and stops at the first array or object nested
// deeper than the bound. One pass, with no walk over the value afterwards.
class ReplyBuilder {
public:
    explicit ReplyBuilder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    Json& value() { return root_; }
    bool tooDeep() const { return tooDeep_; }

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(Json::number_integer_t v) { return add(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return add(v); }
    bool string(Json::string_t& v) { return add(std::move(v)); }
    bool binary(Json::binary_t& v) { return add(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool key(Json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Places `v` where the parse stands: the root, the end of the open array,
    // or the open object under the last key. Nil for a null left out.
    template <class V>
    Json* place(V&& v) {
        if (open_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            auto& array = container.get_ref<Json::array_t&>();
            array.emplace_back(std::forward<V>(v));
            return &array.back();
        }
        auto& object = container.get_ref<Json::object_t&>();
        if constexpr (std::is_same_v<std::decay_t<V>, std::nullptr_t>) {
            object.erase(key_);
            return nullptr;
        } else {
            return &object.insert_or_assign(std::move(key_), Json(std::forward<V>(v))).first->second;
        }
    }

    template <class V>
    bool add(V&& v) {
        place(std::forward<V>(v));
        return true;
    }

    bool open(Json::value_t type) {
        if (open_.size() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back(place(Json(type)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    std::size_t maxDepth_;
    Json root_;
    std::vector<Json*> open_;
    Json::string_t key_;
    bool tooDeep_ = false;
};

platform::Error parseError(std::int64_t statusCode, std::string message) {
    platform::Error error(platform::url_error::kDomain, platform::url_error::kCannotParseResponse, std::move(message));
    error.userInfo[platform::error_key::kHttpStatusCode] = statusCode;
    return error;
}

}  // namespace

std::pair<Json, std::optional<platform::Error>> parseJsonReply(const VLTHttpResponse& response,
                                                               bool acceptBareValue) {
    const std::string& body = response.body;
    const std::int64_t statusCode = response.statusCode;
    try {
        if (isBlank(body)) return {Json(nullptr), std::nullopt};
        ReplyBuilder builder(kMaxReplyDepth);
        if (!Json::sax_parse(body.begin(), body.end(), &builder)) {
            if (builder.tooDeep()) return {Json(), parseError(statusCode, "reply nested too deeply")};
            return {Json(), parseError(statusCode, "reply is not JSON")};
        }
        Json& value = builder.value();
        if (!acceptBareValue && !value.is_object() && !value.is_array())
            return {Json(), parseError(statusCode, "reply is a bare JSON value")};
        return {std::move(value), std::nullopt};
    } catch (const std::exception& e) {
        return {Json(), parseError(statusCode, e.what())};
    }
}

}  // namespace velotra::http
