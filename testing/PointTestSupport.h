#pragma once

// Test support of the points screens (tests only).

#include <velotra/core/Lib/Point/MivoPointRepository.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <cstdint>

namespace velotra::testing {

/// A point repository whose replies the test settles by hand: send a value to
/// `balance` or `config`, or fail them.
struct ManualPointRepository : MivoPointRepository {
    platform::Signal<std::int64_t> balance;
    platform::Signal<MivoPointAppConfig> config;
    platform::Signal<std::int64_t> getBalance() override { return balance; }
    platform::Signal<MivoPointAppConfig> getAppConfig() override { return config; }
};

}  // namespace velotra::testing
