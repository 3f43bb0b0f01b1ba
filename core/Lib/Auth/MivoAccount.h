/*
 * Holds the four optional identifiers a login sends: app id, publisher user id, ifa and ifv, each
 * of which may be absent. They are set once in the constructor and only read after that. The
 * remote data source copies each present value into the login body and leaves each absent one out,
 * so an absent value is never sent as an empty string.
 */
#pragma once

#include <velotra/VelotraExport.h>

#include <optional>
#include <string>

namespace velotra {

/// Who logs in at the auth service: the host app and its user on this device.
class VELOTRA_EXPORT MivoAccount {
public:
    /// initWithAppId:publisherUserId:ifa:ifv:
    MivoAccount(std::optional<std::string> appId, std::optional<std::string> publisherUserId,
                std::optional<std::string> ifa, std::optional<std::string> ifv)
        : appId_(std::move(appId)),
          publisherUserId_(std::move(publisherUserId)),
          ifa_(std::move(ifa)),
          ifv_(std::move(ifv)) {}

    const std::optional<std::string>& appId() const { return appId_; }
    const std::optional<std::string>& publisherUserId() const { return publisherUserId_; }
    const std::optional<std::string>& ifa() const { return ifa_; }
    const std::optional<std::string>& ifv() const { return ifv_; }

private:
    std::optional<std::string> appId_;
    std::optional<std::string> publisherUserId_;
    std::optional<std::string> ifa_;
    std::optional<std::string> ifv_;
};

}  // namespace velotra
