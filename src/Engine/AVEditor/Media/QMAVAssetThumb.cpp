#include "Engine/AVEditor/Media/QMAVAssetThumb.h"

#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <deque>

namespace {

constexpr int kThumbDecoderThreads = 2;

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
    std::unique_ptr<QMAVFrameSource> source; // only the working task touches it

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
    if (start) {
        QPointer<QMAVAssetThumb> guard(this);
        std::shared_ptr<Shared> shared = m_shared;
        QThreadPool::globalInstance()->start([shared, guard] {
            for (;;) {
                Shared::Request request;
                QSize maximum;
                {
                    QMutexLocker lock(&shared->mutex);
                    while (!shared->queue.empty() && shared->queue.front().generation != shared->generation)
                        shared->queue.pop_front();
                    if (shared->queue.empty() || guard.isNull()) {
                        shared->queue.clear();
                        shared->working = false;
                        return;
                    }
                    request = std::move(shared->queue.front());
                    shared->queue.pop_front();
                    maximum = shared->maximumSize;
                    shared->abort.store(false);
                }
                if (!shared->source) {
                    shared->source = std::make_unique<QMAVFrameSource>(shared->path);
                    shared->source->setDecoderThreadCount(kThumbDecoderThreads);
                    shared->source->setCacheCapacity(4);
                    shared->source->setAbortFlag(&shared->abort);
                }
                QMAVThumbResult result = makePicture(*shared->source, request.time, maximum);
                if (shared->abort.load() && !shared->source->isValid())
                    shared->source.reset(); // opening was cut short: open afresh next time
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
        });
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
