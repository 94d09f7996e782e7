#include "Engine/AVEditor/QMAssetExport.h"

#include "Engine/AVEditor/QMAVAudioMixer.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVExportBudget.h"
#include "Engine/AVEditor/QMAVMovieWriter.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace {

QSize parseSolution(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,5})\\s*[xX]\\s*(\\d{1,5})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

// The colour description of the first main clip's decoded pictures, so they can be encoded as they
// are; BT.709 when it has none in the encoder's format. The probe (which the builder made when the
// clip came in) read it from the stream, as its decoder gives it to every picture.
QMAVPictureConverter::Colour firstClipColour(const QMAVRenderSnapshot &snapshot)
{
    for (const auto &clip : snapshot.mainClips()) {
        if (clip.isPhoto)
            continue;
        const QMAVMediaInfo info = QMAVProbeCache::shared().probe(clip.item->assetPath());
        if (info.hasVideo && info.videoPixelFormat == QMAVPictureConverter::kPixelFormat)
            return QMAVPictureConverter::Colour::of(info);
        break;
    }
    return {};
}

// Every media file the builder's items show or play, each once: the main track in its order, then the
// other items in the order of registration.
QStringList mediaFilesOf(const QMAVBuilder &builder)
{
    QStringList files;
    auto add = [&files](const QMAVBaseItemPtr &item) {
        const QString path = item ? item->assetPath() : QString();
        if (!path.isEmpty() && !files.contains(path))
            files.append(path);
    };
    for (const QMAVBaseItemPtr &item : builder.mainTrackItems())
        add(item);
    for (const QMAVBaseItemPtr &item : builder.assets())
        add(item);
    return files;
}

} // namespace

/** What the threads of one export share; guarded by the exporter's mutex, signalled by its condition. */
struct QMAssetExport::Pipeline
{
    QSize size;
    QMAVPictureConverter::Colour colour;
    bool video = true;
    bool withAudio = false;
    int64_t steps = 0;
    int64_t samples = 0;              ///< sound frames in all
    QMAVExportBudget budget;

    /** Sound frames of step @p i: a picture's length (the last step of an m4a up to its end).
     *  Worked out for each step, so nothing of an export grows with the project's length. */
    int blockFrames(int64_t i) const
    {
        const int64_t rate = QMAVMovieWriter::kSampleRate;
        const int64_t fps = QMAVMovieWriter::kFramesPerSecond;
        auto startOf = [&](int64_t step) { return video ? step * rate / fps : std::min(samples, step * (rate / fps)); };
        return int(startOf(i + 1) - startOf(i));
    }

    bool stopped = false;             ///< a failure or a cancel: every thread ends
    int64_t nextToEncode = 0;
    bool composingDone = false;
    int convertersLeft = 0;
    struct Composed
    {
        int64_t index = 0;
        QMAVEncodingFastPath::Picture picture;
    };
    std::deque<Composed> composed;
    struct Converted
    {
        QMAVFFmpeg::FramePtr frame;
        QString error;
    };
    std::map<int64_t, Converted> converted;
    std::deque<std::vector<float>> sound;
};

QMAssetExport::QMAssetExport(QObject *parent)
    : QObject(parent)
{
}

QMAssetExport::~QMAssetExport()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_abortReads = true;
    }
    wakeEveryone();
    joinWorker();
}

void QMAssetExport::wakeEveryone()
{
    m_wake.notify_all();
    m_wakeComposer.notify_all();
    m_wakeConverters.notify_all();
    m_wakeMixer.notify_all();
    m_wakeEncoder.notify_all();
}

void QMAssetExport::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void QMAssetExport::asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
    const QString &path, const QString &videoSolution, bool withWaterMark, ProgressHandler progressHandler,
    Completion completion)
{
    Q_UNUSED(withWaterMark) // the program exports without a watermark
    const QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const QMAVRenderSnapshotPtr snapshot = QMAVRenderSnapshot::capture(builder);
    // A file gone before the start may have left its clip without a known sound, so the mixer
    // never looks for it: the files are looked at here, and the readers note those that go later.
    const QStringList mediaFiles = mediaFilesOf(builder);
    QStringList goneAtStart;
    for (const QString &path : mediaFiles)
        if (!QFileInfo::exists(path))
            goneAtStart.append(path);

    Source source;
    // The file ends where the project's last clip of any kind ends, as the
    // preview's total shows it: past the last picture it is black with sound.
    source.durationSeconds = snapshot->totalEnd();
    source.hasSound = !snapshot->sounds().empty();
    auto compositor = std::make_shared<QMAVCompositor>();
    compositor->setAbortFlag(&m_abortReads);   // the flag outlives the worker: the destructor joins it
    compositor->setForwardOnly(true);          // pictures in time order: one decoder per picture shown at once
    compositor->setDecoderThreadCount(QMAVExportBudget::forThisMachine(QSize()).decoderThreads);
    source.frame = [snapshot, compositor](double seconds, QSize size) { return compositor->compose(*snapshot, seconds, size); };
    // The fast path composes with the compositor, which it keeps alive beside it here.
    auto fastPath = std::make_shared<QMAVEncodingFastPath>(*compositor);
    source.picture = [snapshot, compositor, fastPath](double seconds, QSize size,
                                                      const QMAVPictureConverter::Colour &colour) {
        return fastPath->compose(*snapshot, seconds, size, colour);
    };
    source.colour = [snapshot] { return firstClipColour(*snapshot); };
    auto mixer = std::make_shared<QMAVAudioMixer>(snapshot);
    mixer->setAbortFlag(&m_abortReads);
    source.audio = [mixer](float *out, int frames) { mixer->read(out, frames); };
    // The completion runs on the main thread once the export's threads have ended: the readers
    // are idle then.
    Completion noteMissing = [this, mediaFiles, goneAtStart, compositor, mixer,
                              completion = std::move(completion)](const std::optional<Error> &error) {
        // A request refused as another export runs leaves that export's answer as it is.
        if (!error || error->code != ErrorCode::Busy) {
            const QStringList found = goneAtStart + compositor->sources().missingFiles() + mixer->missingFiles();
            m_missing.clear();
            for (const QString &path : mediaFiles)
                if (found.contains(path))
                    m_missing.append(path);
        }
        if (completion)
            completion(error);
    };
    asyncExportSource(std::move(source), path, videoSolution, std::move(progressHandler), std::move(noteMissing));
}

void QMAssetExport::asyncExportSource(Source source, const QString &path, const QString &videoSolution,
                                      ProgressHandler progressHandler, Completion completion)
{
    if (m_running.load()) {
        complete(completion, Error{ErrorCode::Busy, QStringLiteral("An export is running already")});
        return;
    }
    joinWorker();
    m_missing.clear();
    m_abortReads = false;

    const QFileInfo info(path);
    QMAVMovieWriter::Container container = QMAVMovieWriter::Container::MP4;
    std::optional<Error> refusal;
    QSize size = parseSolution(videoSolution);
    if (path.isEmpty() || !info.isAbsolute())
        refusal = Error{ErrorCode::InvalidPath, QStringLiteral("The output path is not absolute: %1").arg(path)};
    else if (info.fileName().isEmpty() || info.completeBaseName().isEmpty())
        refusal = Error{ErrorCode::InvalidPath, QStringLiteral("The output file has no name")};
    else if (!QMAVMovieWriter::containerForPath(path, &container))
        refusal = Error{ErrorCode::UnsupportedContainer, QStringLiteral("Unsupported file type: %1").arg(info.suffix())};
    else if (!info.absoluteDir().exists())
        refusal = Error{ErrorCode::InvalidPath, QStringLiteral("The output folder does not exist: %1").arg(info.absolutePath())};
    else if (info.exists() || info.isSymLink())
        refusal = Error{ErrorCode::InvalidPath, QStringLiteral("The output file exists already: %1").arg(path)};
    else if (container != QMAVMovieWriter::Container::M4A
             && (size.width() < 2 || size.height() < 2 || size.width() % 2 || size.height() % 2))
        refusal = Error{ErrorCode::InvalidSolution, QStringLiteral("Unusable picture size: %1").arg(videoSolution)};
    else if (!(source.durationSeconds > 0.0) || !std::isfinite(source.durationSeconds)
             || (container != QMAVMovieWriter::Container::M4A && !source.frame))
        refusal = Error{ErrorCode::NothingToExport, QStringLiteral("The project is empty")};
    else if (container == QMAVMovieWriter::Container::M4A && (!source.hasSound || !source.audio))
        refusal = Error{ErrorCode::NoSound, QStringLiteral("The project has no sound")};
    if (refusal) {
        complete(completion, refusal);
        return;
    }

    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
        m_cancelled = false;
    }
    m_frames = 0;
    m_held = false;
    m_running = true;
    m_worker = std::thread(&QMAssetExport::run, this, std::move(source), path, size, std::move(progressHandler),
                           std::move(completion));
}

void QMAssetExport::pauseExport()
{
    std::lock_guard lock(m_mutex);
    if (m_running.load())
        m_paused = true;
}

void QMAssetExport::resumeExport()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    wakeEveryone();
}

void QMAssetExport::cancelExport()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running.load())
            return;   // nothing running: a finished file stays as it is
        m_cancelled = true;
        m_abortReads = true;
    }
    wakeEveryone();
}

bool QMAssetExport::checkpoint(bool encoder)
{
    std::unique_lock lock(m_mutex);
    if (m_paused && !m_cancelled) {
        if (encoder)
            m_held = true;
        m_wake.wait(lock, [this] { return !m_paused || m_cancelled; });
        if (encoder)
            m_held = false;
    }
    return !m_cancelled;
}

void QMAssetExport::postProgress(const ProgressHandler &progress, double value)
{
    if (!progress)
        return;
    QMetaObject::invokeMethod(this, [progress, value] { progress(value); }, Qt::QueuedConnection);
}

void QMAssetExport::complete(const Completion &completion, std::optional<Error> error)
{
    if (error)
        qCInfo(lcAVEditor).noquote() << "export ended:" << error->message;
    QMetaObject::invokeMethod(this, [this, completion, error] {
        if (m_worker.joinable() && !m_running.load())
            m_worker.join();
        if (completion)
            completion(error);
    }, Qt::QueuedConnection);
}

void QMAssetExport::composeLoop(Pipeline &p, const Source &source)
{
    const int fps = QMAVMovieWriter::kFramesPerSecond;
    // A decoded picture with nothing to lay over it goes to the encoder from here: handing it to
    // a converter would only cost a thread switch each way.
    QMAVPictureConverter relay(p.size, p.colour);
    for (int64_t i = 0; i < p.steps; ++i) {
        {
            std::unique_lock lock(m_mutex);
            m_wakeComposer.wait(lock, [&] {
                return m_cancelled || p.stopped || (!m_paused && i - p.nextToEncode < p.budget.picturesAhead);
            });
            if (m_cancelled || p.stopped)
                break;
        }
        const double seconds = double(i) / fps;
        Pipeline::Composed job;
        job.index = i;
        if (source.picture)
            job.picture = source.picture(seconds, p.size, p.colour);
        else
            job.picture.image = source.frame(seconds, p.size);
        if (job.picture.decoded && job.picture.overlays.empty()) {
            Pipeline::Converted result;
            result.frame = relay.withOverlays(std::move(job.picture.decoded), {}, &result.error);
            {
                std::lock_guard lock(m_mutex);
                p.converted.emplace(i, std::move(result));
            }
            m_wakeEncoder.notify_one();
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            p.composed.push_back(std::move(job));
        }
        m_wakeConverters.notify_one();
    }
    {
        std::lock_guard lock(m_mutex);
        p.composingDone = true;
    }
    m_wakeConverters.notify_all();
    m_wakeEncoder.notify_one();
}

void QMAssetExport::convertLoop(Pipeline &p)
{
    QMAVPictureConverter converter(p.size, p.colour);
    for (;;) {
        Pipeline::Composed job;
        {
            std::unique_lock lock(m_mutex);
            m_wakeConverters.wait(lock, [&] { return m_cancelled || p.stopped || !p.composed.empty() || p.composingDone; });
            if (m_cancelled || p.stopped || p.composed.empty())
                break;
            job = std::move(p.composed.front());
            p.composed.pop_front();
        }
        Pipeline::Converted result;
        const double seconds = double(job.index) / QMAVMovieWriter::kFramesPerSecond;
        if (job.picture.decoded)
            result.frame = converter.withOverlays(std::move(job.picture.decoded), job.picture.overlays, &result.error);
        else if (job.picture.image.isNull())
            result.error = QStringLiteral("No picture at %1 s").arg(seconds);
        else
            result.frame = converter.fromImage(job.picture.image, &result.error);
        if (!result.frame && result.error.isEmpty())
            result.error = QStringLiteral("No picture at %1 s").arg(seconds);
        {
            std::lock_guard lock(m_mutex);
            p.converted.emplace(job.index, std::move(result));
        }
        m_wakeEncoder.notify_one();
    }
    {
        std::lock_guard lock(m_mutex);
        --p.convertersLeft;
    }
    m_wakeEncoder.notify_one();
}

void QMAssetExport::mixLoop(Pipeline &p, const Source &source)
{
    // The mixer fills the blocks ahead, then sleeps until the encoder has taken half of them
    // (soundWanted), rather than waking for every block taken.
    bool filling = true;
    for (int64_t i = 0; i < p.steps; ++i) {
        {
            std::unique_lock lock(m_mutex);
            m_wakeMixer.wait(lock, [&] {
                filling = filling || soundWanted(p.sound.size());
                return m_cancelled || p.stopped || (!m_paused && filling && p.sound.size() < size_t(kSoundBlocksAhead));
            });
            if (m_cancelled || p.stopped)
                return;
        }
        const int frames = p.blockFrames(i);
        std::vector<float> block(size_t(frames) * 2, 0.0f);
        source.audio(block.data(), frames);
        {
            std::lock_guard lock(m_mutex);
            p.sound.push_back(std::move(block));
            filling = p.sound.size() < size_t(kSoundBlocksAhead);
        }
        m_wakeEncoder.notify_one();
    }
}

void QMAssetExport::run(Source source, QString path, QSize size, ProgressHandler progress, Completion completion)
{
    QMAVMovieWriter::Settings settings;
    settings.targetPath = path;
    QMAVMovieWriter::containerForPath(path, &settings.container);
    const bool video = settings.container != QMAVMovieWriter::Container::M4A;
    settings.size = size;
    Pipeline p;
    p.budget = QMAVExportBudget::forThisMachine(size);
    settings.threadCount = p.budget.encoderThreads;
    settings.withAudio = source.hasSound || !video;   // a silent movie gets no sound track
    if (video && source.colour)
        settings.colour = source.colour();

    auto finishWith = [&](std::optional<Error> error) {
        m_running = false;   // before the completion is queued: cancel from now on does nothing
        complete(completion, std::move(error));
    };

    QMAVMovieWriter writer;
    QString error;
    p.size = size;
    p.colour = settings.colour;
    p.video = video;
    const int fps = QMAVMovieWriter::kFramesPerSecond;
    const int rate = QMAVMovieWriter::kSampleRate;
    // Pictures: one per 1/30 s up to the end, at least one. Sound: 48 kHz samples over the same span
    // (for m4a over the exact duration), in blocks of one picture's length.
    const int64_t frames = video ? std::max<int64_t>(1, std::llround(source.durationSeconds * fps)) : 0;
    const int64_t samples = video ? frames * rate / fps : std::max<int64_t>(1, std::llround(source.durationSeconds * rate));
    p.steps = video ? frames : (samples + rate / fps - 1) / (rate / fps);
    p.samples = samples;

    std::vector<std::thread> helpers;
    // Every helper has ended before the file is given up or finished, and before the completion.
    auto stopHelpers = [&] {
        {
            std::lock_guard lock(m_mutex);
            p.stopped = true;
            m_abortReads = true;   // a decoder in the middle of a read gives up
        }
        wakeEveryone();
        for (std::thread &helper : helpers)
            helper.join();
        helpers.clear();
    };
    // An opened writer has a sound track exactly when it was asked for one.
    p.withAudio = settings.withAudio && source.audio;
    // The first pictures and sound are decoded, composed and mixed while the encoder sets itself up.
    if (video) {
        p.convertersLeft = p.budget.converters;
        helpers.emplace_back(&QMAssetExport::composeLoop, this, std::ref(p), std::cref(source));
        for (int i = 0; i < p.budget.converters; ++i)
            helpers.emplace_back(&QMAssetExport::convertLoop, this, std::ref(p));
    }
    if (p.withAudio)
        helpers.emplace_back(&QMAssetExport::mixLoop, this, std::ref(p), std::cref(source));
    if (!writer.open(settings, &error)) {
        stopHelpers();
        finishWith(Error{ErrorCode::Encoding, error});
        return;
    }
    Q_ASSERT(writer.hasAudio() == settings.withAudio);
    auto fail = [&](ErrorCode code, const QString &text) {
        stopHelpers();
        writer.abandon();
        finishWith(Error{code, text});
    };

    // Waits until @p ready (not while paused: the encoder is held then); false when cancelled.
    auto waitUntil = [&](std::unique_lock<std::mutex> &lock, auto ready) {
        for (;;) {
            if (m_cancelled)
                break;
            if (!m_paused && ready())
                break;
            m_held = m_paused;
            m_wakeEncoder.wait(lock);
        }
        m_held = false;
        return !m_cancelled;
    };
    auto cancelled = [&] { fail(ErrorCode::Cancelled, QString::fromLatin1(kCancelMessage)); };

    QElapsedTimer sincePost;
    sincePost.start();
    for (int64_t i = 0; i < p.steps; ++i) {
        if (video) {
            Pipeline::Converted picture;
            {
                std::unique_lock lock(m_mutex);
                if (!waitUntil(lock, [&] { return p.converted.count(i) || (p.composingDone && p.convertersLeft == 0); })) {
                    lock.unlock();
                    cancelled();
                    return;
                }
                auto it = p.converted.find(i);
                if (it == p.converted.end()) {
                    lock.unlock();
                    fail(ErrorCode::Encoding, QStringLiteral("No picture at %1 s").arg(double(i) / fps));
                    return;
                }
                picture = std::move(it->second);
                p.converted.erase(it);
            }
            if (!picture.frame) {
                fail(ErrorCode::Encoding, picture.error);
                return;
            }
            if (!writer.writeVideoFrame(picture.frame.get(), &error)) {
                fail(ErrorCode::Encoding, error);
                return;
            }
            {
                std::lock_guard lock(m_mutex);
                p.nextToEncode = i + 1;   // room for one more picture ahead
            }
            m_wakeComposer.notify_one();
            ++m_frames;
        }
        if (p.withAudio) {
            std::vector<float> block;
            bool wantSound = false;
            {
                std::unique_lock lock(m_mutex);
                if (!waitUntil(lock, [&] { return !p.sound.empty(); })) {
                    lock.unlock();
                    cancelled();
                    return;
                }
                block = std::move(p.sound.front());
                p.sound.pop_front();
                wantSound = soundWanted(p.sound.size());
            }
            if (wantSound)
                m_wakeMixer.notify_one();
            if (!writer.writeAudio(block.data(), int(block.size() / 2), &error)) {
                fail(ErrorCode::Encoding, error);
                return;
            }
        }
        if (sincePost.elapsed() >= 100) {
            sincePost.restart();
            postProgress(progress, double(i + 1) / double(p.steps) * 0.99);
        }
    }
    if (!checkpoint(true)) {
        cancelled();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        p.stopped = true;   // everything is in: the helpers have ended or end now
    }
    wakeEveryone();
    for (std::thread &helper : helpers)
        helper.join();
    helpers.clear();
    if (!writer.finish(&error)) {
        writer.abandon();
        finishWith(Error{ErrorCode::Encoding, error});
        return;
    }
    postProgress(progress, 1.0);
    finishWith(std::nullopt);
}
