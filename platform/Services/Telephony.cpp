#include "platform/Services/Telephony.h"

namespace velotra::platform {

std::optional<CarrierRecord> Telephony::carrier() const {
    std::lock_guard lock(mutex_);
    return carrier_;
}

std::optional<RadioAccessTechnology> Telephony::currentRadioAccessTechnology() const {
    std::lock_guard lock(mutex_);
    return technology_;
}

void Telephony::setCarrier(std::optional<CarrierRecord> carrier) {
    std::lock_guard lock(mutex_);
    carrier_ = std::move(carrier);
}

void Telephony::setCurrentRadioAccessTechnology(std::optional<RadioAccessTechnology> technology) {
    std::lock_guard lock(mutex_);
    technology_ = technology;
}

}  // namespace velotra::platform
