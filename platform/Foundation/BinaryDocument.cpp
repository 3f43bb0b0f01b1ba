/*
 * Reads and writes documents made of a magic, one version byte and one CBOR value, through
 * nlohmann::json. encode measures nesting with depthOf before writing anything. decode checks the
 * length, magic and version, then feeds the CBOR body as SAX events to BoundedBuilder. The builder
 * builds the value in place and refuses to open a container past kMaxDepth. Failures fill the
 * optional error text, and std::exceptions from the library become nullopt.
 */
#include <velotra/platform/Foundation/BinaryDocument.h>
#include <velotra/platform/Foundation/Json.h>

#include <vector>

namespace velotra::platform {
namespace {

// Counts containers on the deepest path: a scalar is 0, {} is 1 and {"n":{}} is 2. At limit 0 a
// container returns 1 without looking inside, so recursion is bounded. Chains of 64 and 65 measure
// 64 and 65 with limit 64.
std::size_t depthOf(const Json& value, std::size_t limit) {
    if (!value.is_structured()) return 0;
    if (limit == 0) return 1;
    std::size_t deepest = 0;
    for (const auto& child : value) deepest = std::max(deepest, depthOf(child, limit - 1));
    return deepest + 1;
}

// Builds the value from SAX events and stops at the first nesting level past
// the limit, so that hostile input cannot recurse the reader off the stack.
class BoundedBuilder {
public:
    explicit BoundedBuilder(Json& root) : root_(root) {}

    // Each value event places its value at the current position and returns true so parsing goes
    // on.
    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(Json(v)); }
    // The float's original text is ignored; only its value is kept.
    bool number_float(Json::number_float_t v, const Json::string_t&) { return add(Json(v)); }
    bool string(Json::string_t& v) { return add(Json(std::move(v))); }
    bool binary(Json::binary_t& v) {
        Json j = Json::binary({});
        j.get_binary() = std::move(v);
        return add(std::move(j));
    }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(Json::string_t& k) {
        // The key waits here until the next value or container event places something under it.
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    // Returning false makes sax_parse stop and report failure. The message keeps the byte
    // position.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        error = "malformed at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

    // Stays empty unless the depth limit or a parse error was hit.
    std::string error;

private:
    // The first value becomes the root. Inside an array it is appended, and inside an object it is
    // stored under the last key. Only the innermost open container ever gains children, so the
    // stack's pointers to open ancestors stay valid.
    Json* place(Json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // A repeated key overwrites the earlier value.
        Json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }
    bool add(Json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(Json&& container) {
        // stack_ holds the open containers, root included. With 64 open, a 65th is refused, which
        // matches what encode accepts.
        if (stack_.size() >= BinaryDocument::kMaxDepth) {
            error = "nested deeper than " + std::to_string(BinaryDocument::kMaxDepth);
            return false;
        }
        stack_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        // The guard keeps an unmatched close from popping an empty stack.
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> stack_;
    std::string key_;
};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<Data> BinaryDocument::encode(const Magic& magic, std::uint8_t version, const Json& value,
                                           std::string* error) {
    // depthOf returns at most kMaxDepth + 1, so even very deep values cost bounded recursion here.
    if (depthOf(value, kMaxDepth) > kMaxDepth) {
        setError(error, "nested deeper than " + std::to_string(kMaxDepth));
        return std::nullopt;
    }
    try {
        // Layout: the magic bytes, the version byte, then the CBOR value appended after them.
        Data out(magic.begin(), magic.end());
        out.push_back(version);
        Json::to_cbor(value, out);
        return out;
    } catch (const std::exception& e) {
        setError(error, std::string("cannot encode: ") + e.what());
        return std::nullopt;
    }
}

std::optional<Json> BinaryDocument::decode(const Magic& magic, std::uint8_t version,
                                           std::span<const std::uint8_t> bytes, std::string* error) {
    // At least the magic and the version byte are needed; empty input stops here.
    if (bytes.size() < magic.size() + 1) {
        setError(error, "too short");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(magic[i])) {
            setError(error, "not a document of this kind");
            return std::nullopt;
        }
    }
    if (bytes[magic.size()] != version) {
        setError(error, "unsupported version " + std::to_string(bytes[magic.size()]));
        return std::nullopt;
    }
    auto body = bytes.subspan(magic.size() + 1);
    try {
        Json root;
        BoundedBuilder builder(root);
        // The final true asks for strict parsing, so bytes left after the one CBOR value make the
        // parse fail.
        if (!Json::sax_parse(body.begin(), body.end(), &builder, nlohmann::detail::input_format_t::cbor, true)) {
            // The builder's message is preferred; plain "malformed" covers a failure that left it
            // empty.
            setError(error, builder.error.empty() ? "malformed" : builder.error);
            return std::nullopt;
        }
        return root;
    } catch (const std::exception& e) {
        setError(error, std::string("malformed: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace velotra::platform
