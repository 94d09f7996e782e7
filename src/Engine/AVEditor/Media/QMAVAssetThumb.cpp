#include "Engine/AVEditor/Media/QMAVAssetThumb.h"

#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <cmath>
#include <deque>

namespace {

CMTime engineTime(double seconds)
{
    return CMTime{std::llround(seconds * kEngineTimescale), kEngineTimescale};
}

double secondsOf(const CMTime &time)
{
    return time.timescale > 0 ? double(time.value) / time.timescale : 0.0;
}

QSize fitted(QSize natural, QSize maximum)
{
    if (maximum.isEmpty() || (natural.width() <= maximum.width() && natural.height() <= maximum.height()))
        return natural;
    return natural.scaled(maximum, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QMAVThumbResult makePicture(QMAVFrameSource &source, const CMTime &time, QSize maximum)
{
    QMAVThumbResult result;
    result.requestedTime = time;
    QString error;
    // What the shared probe already knows spares opening a decoder on a file
    // without pictures.
    const QMAVMediaInfo known = QMAVProbeCache::shared().probe(source.path());
    if (!known.valid || (!known.hasVideo && !known.isStill)) {
        result.error = known.valid ? QStringLiteral("no pictures in %1").arg(source.path()) : known.error;
        return result;
    }
    if (!source.open(&error)) {
        result.error = error;
        return result;
    }
    const QSize size = fitted(source.info().displaySize(), maximum);
    const QMAVVideoFramePtr frame = source.frameAtTime(secondsOf(time), size, QImage::Format_ARGB32_Premultiplied, &error);
    if (!frame) {
        result.error = error;
        return result;
    }
    result.image = frame->image;
    result.actualTime = engineTime(frame->timeSeconds);
    result.succeeded = true;
    return result;
}

QMAVThumbResult pictureFromPool(const QString &path, const CMTime &time, QSize maximum, std::atomic_bool *abort,
                                QMAVDecoderPool::Lease &lease)
{
    QMAVThumbResult result;
    result.requestedTime = time;
    const QMAVMediaInfo known = QMAVProbeCache::shared().probe(path);
    if (!known.valid || (!known.hasVideo && !known.isStill)) {
        result.error = known.valid ? QStringLiteral("no pictures in %1").arg(path) : known.error;
        return result;
    }
    if (!lease)
        lease = QMAVDecoderPool::shared().borrow(path, QMAVDecoderPool::Stream::Video, abort);
    if (!lease) {
        result.error = QStringLiteral("cancelled");
        return result;
    }
    result = makePicture(*lease.source(), time, maximum);
    // A decoder whose opening failed or was cut short is not kept: the next request opens afresh.
    if (!lease.source()->isValid() || (abort->load() && !result.succeeded)) {
        lease.discard();
        lease.giveBack();
    }
    return result;
}

} // namespace

struct QMAVAssetThumb::Shared
{
    struct Request
    {
        CMTime time;
        CompletionHandler handler;
        quint64 generation = 0;
    };

    explicit Shared(const QString &filePath) : path(filePath) {}

    const QString path;
    mutable QMutex mutex;
    std::deque<Request> queue;          // guarded by mutex
    quint64 generation = 0;             // guarded by mutex; read on the main thread at delivery
    bool working = false;               // guarded by mutex
    QSize maximumSize{240, 240};        // guarded by mutex
    std::atomic_bool abort{false};
    std::atomic_bool inView{true};
    std::atomic_bool gone{false};       // the thumbnailer was destroyed

    quint64 currentGeneration() const
    {
        QMutexLocker lock(&mutex);
        return generation;
    }
};

QMAVAssetThumb::QMAVAssetThumb(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_shared(std::make_shared<Shared>(path))
{
}

QMAVAssetThumb::~QMAVAssetThumb()
{
    m_shared->gone.store(true);
    cancelLoadingImage();
}

void QMAVAssetThumb::setMaximumSize(QSize size)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->maximumSize = size;
}

QSize QMAVAssetThumb::maximumSize() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->maximumSize;
}

bool QMAVAssetThumb::isBusy() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->working || !m_shared->queue.empty();
}

void QMAVAssetThumb::cancelLoadingImage()
{
    QMutexLocker lock(&m_shared->mutex);
    ++m_shared->generation;
    m_shared->queue.clear();
    m_shared->abort.store(true); // cuts the picture under way short
}

void QMAVAssetThumb::getThunbAtTimeLists_completionHandler(const QList<CMTime> &times, CompletionHandler handler)
{
    if (times.isEmpty() || !handler)
        return;
    QList<CMTime> refused;
    bool start = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        for (const CMTime &time : times) {
            if (int(m_shared->queue.size()) >= kMaxPendingRequests) {
                refused << time;
                continue;
            }
            m_shared->queue.push_back(Shared::Request{time, handler, m_shared->generation});
        }
        if (!m_shared->working && !m_shared->queue.empty()) {
            m_shared->working = true;
            start = true;
        }
    }
    if (!refused.isEmpty()) {
        qCInfo(lcMedia) << "thumbnail requests refused, queue full:" << refused.size();
        const QPointer<QMAVAssetThumb> guard(this);
        const quint64 generation = m_shared->currentGeneration();
        QMetaObject::invokeMethod(this, [guard, shared = m_shared, generation, refused, handler] {
            for (const CMTime &time : refused) {
                if (!guard || shared->currentGeneration() != generation)
                    return;
                QMAVThumbResult result;
                result.requestedTime = time;
                result.error = QStringLiteral("too many pending requests");
                handler(result);
            }
        }, Qt::QueuedConnection);
    }
    if (start)
        schedule(m_shared, QPointer<QMAVAssetThumb>(this));
}

void QMAVAssetThumb::setInView(bool inView)
{
    if (m_shared->inView.exchange(inView) == inView)
        return;
    if (!inView)
        cancelLoadingImage(); // what it still waits for is not decoded any more
}

bool QMAVAssetThumb::isInView() const
{
    return m_shared->inView.load();
}

void QMAVAssetThumb::schedule(const std::shared_ptr<Shared> &shared, const QPointer<QMAVAssetThumb> &guard)
{
    // One job a thumbnailer at a time: its requests are answered in the order asked,
    // and each request goes to the back of the engine's queue, so clips take turns.
    // Dropped by the queue: requests made since it asked stay wanted and are queued again.
    const auto stop = [shared, guard] {
        bool again = false;
        {
            QMutexLocker lock(&shared->mutex);
            while (!shared->queue.empty() && shared->queue.front().generation != shared->generation)
                shared->queue.pop_front();
            again = !shared->queue.empty() && !shared->gone.load() && shared->inView.load();
            if (!again) {
                shared->queue.clear();
                shared->working = false;
            }
        }
        if (again)
            schedule(shared, guard);
    };
    QMAVMediaQueue::Job job;
    job.priority = [shared] {
        if (shared->gone.load() || !shared->inView.load())
            return -1;
        QMutexLocker lock(&shared->mutex);
        while (!shared->queue.empty() && shared->queue.front().generation != shared->generation)
            shared->queue.pop_front();
        if (shared->queue.empty())
            return -1;
        // A clip whose file has a decoder open goes first: it needs no opening.
        lock.unlock();
        return QMAVMediaQueue::kPriorityVisible + (QMAVDecoderPool::shared().hasIdle(shared->path) ? 1 : 0);
    };
    job.dropped = stop;
    job.run = [shared, guard] {
        // The requests of one clip are worked off with one borrowed decoder: the
        // strip's times lie close together and decode forward without reopening.
        QMAVDecoderPool::Lease lease;
        for (;;) {
            Shared::Request request;
            QSize maximum;
            {
                QMutexLocker lock(&shared->mutex);
                while (!shared->queue.empty() && shared->queue.front().generation != shared->generation)
                    shared->queue.pop_front();
                if (shared->queue.empty() || shared->gone.load() || !shared->inView.load()) {
                    shared->queue.clear();
                    shared->working = false;
                    return;
                }
                request = std::move(shared->queue.front());
                shared->queue.pop_front();
                maximum = shared->maximumSize;
                shared->abort.store(false);
            }
            QMAVThumbResult result = pictureFromPool(shared->path, request.time, maximum, &shared->abort, lease);
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                continue;
            // Posted to the application object, which outlives every thumbnailer;
            // the guard and the generation decide on the main thread whether it still counts.
            QMetaObject::invokeMethod(app, [shared, guard, generation = request.generation,
                                            handler = std::move(request.handler), result = std::move(result)] {
                if (guard && shared->currentGeneration() == generation)
                    handler(result);
            }, Qt::QueuedConnection);
        }
    };
    if (!QMAVMediaQueue::shared().enqueue(std::move(job))) {
        // The engine's queue is full: these requests get no answer, as if cancelled.
        QMutexLocker lock(&shared->mutex);
        ++shared->generation;
        shared->queue.clear();
        shared->working = false;
    }
}

QImage QMAVAssetThumb::copyImageAtTime(const QString &path, const CMTime &time, QSize maximumSize, CMTime *actualTime,
                                       QString *error)
{
    QMAVFrameSource source(path);
    source.setDecoderThreadCount(1);
    source.setCacheCapacity(1);
    const QMAVThumbResult result = makePicture(source, time, maximumSize);
    if (actualTime)
        *actualTime = result.actualTime;
    if (!result.succeeded && error)
        *error = result.error;
    return result.image;
}
