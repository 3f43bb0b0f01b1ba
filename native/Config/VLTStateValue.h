#pragma once

#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Image.h>

#include <memory>
#include <optional>
#include <utility>

namespace velotra {

/// A pair of styles for a call-to-action: the enabled side styles an ad that
/// can still be rewarded, the disabled side one that has been participated.
/// A side that is unset (a null image, an empty colour) leaves the default
/// style. Plain data: made and read on the main thread, shared by the
/// configurations that name it.
///
/// `Value` is nullable and tested with `bool(value)`: a
/// `std::shared_ptr<platform::Image>` or a `std::optional<platform::Color>`.
template <class Value>
class VLTStateValue {
public:
    /// `initWithEnabled:disabled:` - stores both sides.
    VLTStateValue(Value enabled, Value disabled) : enabled_(std::move(enabled)), disabled_(std::move(disabled)) {}

    const Value& enabled() const { return enabled_; }
    void setEnabled(Value value) { enabled_ = std::move(value); }
    const Value& disabled() const { return disabled_; }
    void setDisabled(Value value) { disabled_ = std::move(value); }

private:
    Value enabled_;
    Value disabled_;
};

/// A pair of images (call-to-action icons).
using VLTImageStateValue = VLTStateValue<std::shared_ptr<platform::Image>>;
/// A pair of colours (call-to-action background or text).
using VLTColorStateValue = VLTStateValue<std::optional<platform::Color>>;

}  // namespace velotra
