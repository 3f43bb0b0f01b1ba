/*
 * Holds the carrier record and radio technology behind one mutex: each getter returns a copy of
 * the current value under the lock, and each setter replaces its value and calls facts::changed()
 * while holding that lock.
 */
#include <velotra/platform/Services/Telephony.h>
#include <velotra/platform/Services/FactsGeneration.h>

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
    facts::changed();
    carrier_ = std::move(carrier);
}

void Telephony::setCurrentRadioAccessTechnology(std::optional<RadioAccessTechnology> technology) {
    std::lock_guard lock(mutex_);
    facts::changed();
    technology_ = technology;
}

}  // namespace velotra::platform
