#pragma once

#include <velotra/core/Lib/Insight/Data/MivoInsightEventDataSource.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightEventRepository.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Subject.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace velotra::platform {
class Timer;
}

namespace velotra {

class MivoInsightAppInfoHolder;

/// Decides which events are stored and when they are uploaded.
///
/// A save drops events whose type is on the app info's filter, stores the rest
/// and asks for a sync: the first save schedules a delayed sync on the main
/// queue (the app info's event period / 60 seconds, 10 s without app info);
/// while one is pending, a save that finds 200 or more events waiting syncs at once.
/// A sync claims the window (at most 999 events of the last day) and uploads it
/// as one batch; the batch is deleted once the service answered.
///
/// Sound forms kept by this class:
/// - At most one upload is in flight. A sync asked for meanwhile runs once the
///   reply has been handled, so no batch is uploaded twice.
/// - A failed upload keeps its rows and stops nothing: the next sync sends them,
///   after a back-off (MivoInsightRetryDelay: the normal delay, doubling with
///   each failure in a row up to an hour). Meanwhile waiting events do not
///   trigger an immediate sync. Any answer of the service ends the back-off.
/// - Without app info nothing is uploaded; the sync asks the holder to fetch it
///   again, and says so (through the logging gate) only when a fetch starts:
///   once per back-off of the holder, not on every sync.
/// - A sync claims its batch in the store before sending it (claimEvents), so
///   that processes of one app on one store never upload the same events; an
///   upload that failed gives its batch back (releaseEvents) for the next sync.
/// - A delete that fails after the service answered is retried before the
///   next sync claims a batch; while it keeps failing nothing is uploaded, so
///   the answered events are not sent again. The batch to delete is kept in
///   memory only: a process that ends first leaves those events to be sent
///   again once their claim has lapsed.
/// - The pending delayed sync and the upload state are guarded by a lock.
///
/// Threads: a save stores its event on the calling thread. A sync loads the
/// window, builds and encodes the upload's body, and deletes an answered
/// batch on the background queue (platform::BackgroundQueue), never on the
/// main thread: there, a sync costs a post, and an upload's reply only its
/// filter update. The store's connection serialises the threads' statements.
///
/// Create it with std::make_shared (uploads keep it alive until their reply).
class MivoInsightEventRepositoryImpl
    : public MivoInsightEventRepository,
      public std::enable_shared_from_this<MivoInsightEventRepositoryImpl> {
public:
    using DTOs = MivoInsightEventDataSource::DTOs;

    /// Waiting events that trigger an immediate sync.
    static constexpr std::int32_t kSyncThreshold = 200;
    /// Delay of the delayed sync without app info, in seconds.
    static constexpr std::int32_t kDefaultSyncDelaySeconds = 10;

    /// initWithLocalDataSource:remoteDataSource:appInfoHolder: sets up the upload chain.
    MivoInsightEventRepositoryImpl(std::shared_ptr<MivoInsightEventDataSource> localDataSource,
                                   std::shared_ptr<MivoInsightEventDataSource> remoteDataSource,
                                   std::shared_ptr<MivoInsightAppInfoHolder> appInfoHolder);
    ~MivoInsightEventRepositoryImpl() override;

    platform::Signal<std::string> saveEvent(const MivoInsightEvent& event) override;

    /// A delayed sync when none is pending, else syncIfPossible().
    void requestSync();
    /// Schedules the delayed sync on the main queue (unless one is pending).
    void syncDelayed();
    /// With 200 or more events waiting: cancels the pending delayed sync and syncs now.
    void syncIfPossible();
    /// Loads the window and uploads it (after the upload in flight, if any),
    /// on the background queue: the load has not begun when this returns.
    void syncNow();

    /// The delay of the next delayed sync, in whole seconds: the normal one for
    /// the app info held now, or the back-off after failed uploads.
    std::int32_t syncDelaySeconds() const;
    /// The normal delay for the app info held now, in whole seconds.
    std::int32_t normalSyncDelaySeconds() const;
    /// Uploads that failed in a row since the last answer of the service.
    int failedUploads() const;
    /// Whether a delayed sync is scheduled.
    bool hasPendingSync() const;
    /// Whether an upload is in flight.
    bool isUploading() const;

private:
    struct PendingSync {
        std::shared_ptr<platform::Timer> timer;
        bool cancelled = false;
    };

    void runPending(const std::shared_ptr<PendingSync>& pending);
    void loadAndUpload();
    void handleSync(const DTOs& batch);
    void finishUpload(bool failed = false);

    std::shared_ptr<MivoInsightEventDataSource> local_;
    std::shared_ptr<MivoInsightEventDataSource> remote_;
    std::shared_ptr<MivoInsightAppInfoHolder> appInfoHolder_;
    platform::Subject<DTOs> syncSubject_;
    platform::ScopedDisposable syncSubscription_;

    mutable std::mutex mutex_;
    std::shared_ptr<PendingSync> pending_;
    bool uploading_ = false;
    bool syncRequested_ = false;
    int failedUploads_ = 0;
    // An answered batch whose delete failed, deleted before the next claim.
    std::shared_ptr<const DTOs> undeleted_;
};

}  // namespace velotra
