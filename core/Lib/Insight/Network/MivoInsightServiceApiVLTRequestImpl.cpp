/*
 * Uploads event batches through a VLTRequest and shares the api key with a header supplier
 * registered on that request. saveEvents checks the key, stores it in the shared KeyHolder under
 * its mutex, then posts; the request asks the HeaderSupplier for headers, and the supplier reads
 * the same holder. The supplier holds only the KeyHolder, so the request never owns the client.
 * The returned Signal is settled later by the post's success or failure callback.
 */
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApiVLTRequestImpl.h>

#include <velotra/core/Network/VLTRequest.h>

namespace velotra {

struct MivoInsightServiceApiVLTRequestImpl::KeyHolder {
    std::mutex mutex;
    std::optional<std::string> key;

    // Reads the key under the lock, so a header request on another thread never sees a
    // half-written key. With no key it returns no header at all rather than an empty value.
    VLTHttpHeaders header() {
        std::lock_guard lock(mutex);
        if (!key) return {};
        return {{"x-api-key", *key}};
    }
};

class MivoInsightServiceApiVLTRequestImpl::HeaderSupplier : public VLTRequestHeaderDelegate {
public:
    explicit HeaderSupplier(std::shared_ptr<KeyHolder> key) : key_(std::move(key)) {}
    VLTHttpHeaders getHeader() override { return key_->header(); }

private:
    std::shared_ptr<KeyHolder> key_;
};

MivoInsightServiceApiVLTRequestImpl::MivoInsightServiceApiVLTRequestImpl(std::shared_ptr<VLTRequest> request)
    : request_(std::move(request)), key_(std::make_shared<KeyHolder>()) {
    // With a null request nothing is registered, and saveEvents fails with "No request object."
    // once the key checks pass.
    if (request_) request_->addHeaderDelegate(std::make_shared<HeaderSupplier>(key_));
}

VLTHttpHeaders MivoInsightServiceApiVLTRequestImpl::getHeader() {
    return key_->header();
}

platform::Signal<MivoInsightSaveEventResponse> MivoInsightServiceApiVLTRequestImpl::saveEvents(
    const MivoInsightSaveEventRequest& request, const std::optional<std::string>& apiKey) {
    using Result = platform::Signal<MivoInsightSaveEventResponse>;
    // The key checks run before the request check and before the key is stored, so a refused key
    // sends nothing and leaves the earlier key, or none, in the holder.
    if (!apiKey || apiKey->empty()) return Result::failure(platform::Error("Can't find apikey.", 0));
    // The explicit length of 3 keeps NUL in the set, because a plain literal would end at it.
    // Refusing CR and LF stops the key from splitting into extra header lines.
    if (apiKey->find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return Result::failure(platform::Error("Invalid apikey.", 0));
    if (!request_) return Result::failure(platform::Error("No request object.", 0));
    {
        std::lock_guard lock(key_->mutex);
        // The key is stored before posting because the request gets the header from the holder.
        // The key stays there after the upload.
        key_->key = *apiKey;
    }
    Result result;
    // The path is the app id as decimal text: appId 321 posts to "321".
    request_->post(
        std::to_string(request.appId), request.toDictionary(), true,
        [result](const Json& reply) {
            // Each callback captures its own copy of the Signal handle, so it can settle the
            // signal after saveEvents has returned. An array or scalar reply fails even with
            // status 200.
            if (reply.is_object())
                result.sendValue(MivoInsightSaveEventResponse(reply));
            else
                result.fail(platform::Error("The upload reply is not an object.", 0));
        },
        [result](const VLTError& error) {
            // Falls back to a generic error when the VLTError carries no platform error.
            result.fail(error.rawError().value_or(platform::Error("The upload failed.", 0)));
        });
    return result;
}

}  // namespace velotra
