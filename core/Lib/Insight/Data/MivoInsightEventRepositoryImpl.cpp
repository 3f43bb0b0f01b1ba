#include <velotra/core/Lib/Insight/Data/MivoInsightEventRepositoryImpl.h>

#include <velotra/core/Lib/Insight/Data/MivoInsightEventMapper.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoHolder.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightRetryDelay.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace velotra {

MivoInsightEventRepositoryImpl::MivoInsightEventRepositoryImpl(
    std::shared_ptr<MivoInsightEventDataSource> localDataSource,
    std::shared_ptr<MivoInsightEventDataSource> remoteDataSource,
    std::shared_ptr<MivoInsightAppInfoHolder> appInfoHolder)
    : local_(std::move(localDataSource)), remote_(std::move(remoteDataSource)), appInfoHolder_(std::move(appInfoHolder)) {
    // The upload chain: set up once; the subject and its subscription live and
    // die with this object, so the raw pointer never outlives it.
    syncSubscription_ = syncSubject_.subscribe([this](const DTOs& batch) { handleSync(batch); });
}

MivoInsightEventRepositoryImpl::~MivoInsightEventRepositoryImpl() {
    std::lock_guard lock(mutex_);
    if (pending_) {
        pending_->cancelled = true;
        if (pending_->timer) pending_->timer->invalidate();
    }
}

platform::Signal<std::string> MivoInsightEventRepositoryImpl::saveEvent(const MivoInsightEvent& event) {
    if (auto info = appInfoHolder_ ? appInfoHolder_->appInfo() : nullptr; info && info->filters(event.type()))
        return platform::Signal<std::string>::empty();
    auto saved = local_->saveEvent(MivoInsightEventMapper::transformEventToDTO(event));
    std::weak_ptr<MivoInsightEventRepositoryImpl> weak = weak_from_this();
    saved.subscribe([weak](const std::string&) {
        if (auto self = weak.lock()) self->requestSync();
    });
    return saved;
}

void MivoInsightEventRepositoryImpl::requestSync() {
    if (hasPendingSync())
        syncIfPossible();
    else
        syncDelayed();
}

std::int32_t MivoInsightEventRepositoryImpl::normalSyncDelaySeconds() const {
    auto info = appInfoHolder_ ? appInfoHolder_->appInfo() : nullptr;
    if (!info) return kDefaultSyncDelaySeconds;
    double seconds = std::trunc(info->eventPeriod() / 60.0);
    if (!(seconds > 0)) return 0;  // also NaN
    if (seconds >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(seconds);
}

std::int32_t MivoInsightEventRepositoryImpl::syncDelaySeconds() const {
    const std::int32_t normal = normalSyncDelaySeconds();
    return MivoInsightRetryDelay::seconds(normal, failedUploads());
}

int MivoInsightEventRepositoryImpl::failedUploads() const {
    std::lock_guard lock(mutex_);
    return failedUploads_;
}

bool MivoInsightEventRepositoryImpl::hasPendingSync() const {
    std::lock_guard lock(mutex_);
    return pending_ != nullptr;
}

bool MivoInsightEventRepositoryImpl::isUploading() const {
    std::lock_guard lock(mutex_);
    return uploading_;
}

void MivoInsightEventRepositoryImpl::syncDelayed() {
    const std::int32_t delay = syncDelaySeconds();
    std::lock_guard lock(mutex_);
    if (pending_) return;  // another thread scheduled it first
    auto pending = std::make_shared<PendingSync>();
    std::weak_ptr<MivoInsightEventRepositoryImpl> weak = weak_from_this();
    // The timer holds the pending record weakly: the record holds the timer.
    std::weak_ptr<PendingSync> weakPending = pending;
    pending->timer = platform::RunLoop::main().postAfter(platform::seconds(delay), [weak, weakPending] {
        auto self = weak.lock();
        auto pending = weakPending.lock();
        if (self && pending) self->runPending(pending);
    });
    pending_ = std::move(pending);
}

void MivoInsightEventRepositoryImpl::runPending(const std::shared_ptr<PendingSync>& pending) {
    {
        std::lock_guard lock(mutex_);
        if (pending->cancelled || pending_ != pending) return;
        pending_.reset();
    }
    syncNow();
}

void MivoInsightEventRepositoryImpl::syncIfPossible() {
    // After a failed upload the pending delay is the back-off: waiting events
    // do not cut it short, or every save would try the unreachable service again.
    {
        std::lock_guard lock(mutex_);
        if (failedUploads_ > 0) return;
        // A sync already waits for the upload in flight: counting changes nothing.
        if (uploading_ && syncRequested_) return;
    }
    auto counted = local_->countEvents(kSyncThreshold);
    if (auto error = counted.error()) {
        VLTLogAlways("Insight sync: " + error->domain);
        return;
    }
    if (counted.value().value_or(0) < kSyncThreshold) return;
    {
        std::lock_guard lock(mutex_);
        if (!pending_) return;  // the delayed sync ran or was cancelled meanwhile
        pending_->cancelled = true;
        if (pending_->timer) pending_->timer->invalidate();
        pending_.reset();
    }
    syncNow();
}

void MivoInsightEventRepositoryImpl::syncNow() {
    {
        std::lock_guard lock(mutex_);
        if (uploading_) {
            syncRequested_ = true;
            return;
        }
        uploading_ = true;
    }
    if (appInfoHolder_ && !appInfoHolder_->appInfo()) {
        // Said once per fetch, so once per back-off while the service is down.
        if (appInfoHolder_->fetchIfNeeded()) VLTLog("Insight sync: no app info yet; the events stay stored");
        finishUpload();
        return;
    }
    // Loading up to 999 rows and encoding them as the upload's body take
    // longer than a frame: both run on the background queue, and the main
    // thread only hands the finished body to the transport. The upload state
    // set above keeps a second sync out until this one has finished.
    auto self = weak_from_this().lock();
    if (!self) {
        loadAndUpload();
        return;
    }
    platform::BackgroundQueue::shared().post([self] { self->loadAndUpload(); });
}

void MivoInsightEventRepositoryImpl::loadAndUpload() {
    // An answered batch whose delete failed is deleted first: the next batch
    // would otherwise hold its events again and send them a second time.
    std::shared_ptr<const DTOs> undeleted;
    {
        std::lock_guard lock(mutex_);
        undeleted = undeleted_;
    }
    if (undeleted) {
        if (auto error = local_->deleteEvents(*undeleted).error()) {
            VLTLogAlways("Insight sync: the uploaded events still cannot be deleted; nothing uploaded: " +
                         error->domain);
            finishUpload();
            return;
        }
        std::lock_guard lock(mutex_);
        undeleted_.reset();
    }
    auto claimed = local_->claimEvents();
    if (auto error = claimed.error()) {
        VLTLogAlways("Insight sync: " + error->domain);
        finishUpload();
        return;
    }
    syncSubject_.sendNext(claimed.value().value_or(DTOs{}));
}

void MivoInsightEventRepositoryImpl::handleSync(const DTOs& batch) {
    VLTLogAlways("Insight sync: uploading " + std::to_string(batch.size()) + " events");
    // The upload keeps the repository alive until its reply has been handled.
    auto self = weak_from_this().lock();
    if (!self) {
        VLTLogAlways("Insight sync: the repository is not shared; nothing uploaded");
        local_->releaseEvents(batch);
        finishUpload();
        return;
    }
    // An answer's batch is deleted on the background queue too (up to 999
    // rows); the upload ends once the delete has run, so the next sync never
    // loads rows that are about to go. A batch that was not answered is given
    // back there, so the next claim (this process's or another's) takes it.
    // The batch is shared, not copied, by the reply's callback on the main thread.
    auto uploaded = std::make_shared<const DTOs>(batch);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    remote_->saveEvents(*uploaded).subscribe(
        [self, uploaded, answered](const std::string&) {
            answered->store(true);
            {
                std::lock_guard lock(self->mutex_);
                self->failedUploads_ = 0;  // the service answered: the back-off ends
            }
            platform::BackgroundQueue::shared().post([self, uploaded] {
                self->local_->deleteEvents(*uploaded).subscribe(
                    [](const std::string& deleted) { VLTLogAlways("Insight sync: deleted uploaded events: " + deleted); },
                    [self, uploaded](const platform::Error& error) {
                        VLTLogAlways("Insight sync: delete failed; retried before the next upload: " + error.domain);
                        std::lock_guard lock(self->mutex_);
                        self->undeleted_ = uploaded;
                    });
                self->finishUpload();
            });
        },
        [self, uploaded](const platform::Error& error) {
            int failures;
            {
                std::lock_guard lock(self->mutex_);
                failures = ++self->failedUploads_;
            }
            VLTLogAlways("Insight sync: upload failed (" + std::to_string(failures) +
                         " in a row): " + error.description());
            platform::BackgroundQueue::shared().post([self, uploaded] {
                self->local_->releaseEvents(*uploaded);
                self->finishUpload(true);
            });
        },
        [self, uploaded, answered] {
            if (answered->load()) return;
            platform::BackgroundQueue::shared().post([self, uploaded] {
                self->local_->releaseEvents(*uploaded);
                self->finishUpload();
            });
        });
}

void MivoInsightEventRepositoryImpl::finishUpload(bool failed) {
    bool again;
    {
        std::lock_guard lock(mutex_);
        uploading_ = false;
        again = syncRequested_;
        syncRequested_ = false;
    }
    // A sync asked for during a failed upload waits out the back-off.
    if (again && failed)
        syncDelayed();
    else if (again)
        syncNow();
}

}  // namespace velotra
