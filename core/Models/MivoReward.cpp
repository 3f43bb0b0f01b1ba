/*
 * Builds a reward from its JSON object with the lenient json readers. Texts stay optional, amount
 * and ttl go through the unsigned 32-bit reader, extra is copied, and the status text is mapped to
 * one of three codes.
 */
#include <velotra/core/Models/MivoReward.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

namespace {
MivoRewardStatus statusFromText(const std::optional<std::string>& text) {
    // An empty optional never equals a literal, so an absent status falls through to unknown. The
    // match is exact, so "RECEIVABLE" is unknown too.
    if (text == "receivable") return MivoRewardStatusReceivable;
    if (text == "already_received") return MivoRewardStatusAlreadyReceived;
    return MivoRewardStatusUnknown;
}
}  // namespace

// The rewarded flag is never read from the reply; it starts false and is only set locally.
MivoReward::MivoReward(const Json& dictionary)
    : issueMethod_(json::readString(dictionary, "issue_method")),
      amount_(json::readUInt32(dictionary, "amount")),
      status_(statusFromText(json::readString(dictionary, "status"))),
      statusCheckUrl_(json::readString(dictionary, "status_check_url")),
      ttl_(json::readUInt32(dictionary, "ttl")),
      extra_(json::readObjectCopy(dictionary, "extra")) {
}

}  // namespace velotra
