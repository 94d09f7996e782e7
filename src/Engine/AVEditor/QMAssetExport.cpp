#include "Engine/AVEditor/QMAssetExport.h"

#include "Engine/AVEditor/QMAVAudioMixer.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVMovieWriter.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include <cmath>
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

} // namespace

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
    m_wake.notify_all();
    joinWorker();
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
    const QMAVRenderSnapshotPtr snapshot = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
    QMAVMovieWriter::Container container = QMAVMovieWriter::Container::MP4;
    const bool audioOnly = QMAVMovieWriter::containerForPath(path, &container) && container == QMAVMovieWriter::Container::M4A;

    Source source;
    source.durationSeconds = audioOnly ? snapshot->totalEnd() : snapshot->visualEnd();
    source.hasSound = !snapshot->sounds().empty();
    auto compositor = std::make_shared<QMAVCompositor>();
    compositor->setAbortFlag(&m_abortReads);   // the flag outlives the worker: the destructor joins it
    source.frame = [snapshot, compositor](double seconds, QSize size) { return compositor->compose(*snapshot, seconds, size); };
    auto mixer = std::make_shared<QMAVAudioMixer>(snapshot);
    mixer->setAbortFlag(&m_abortReads);
    source.audio = [mixer](float *out, int frames) { mixer->read(out, frames); };
    asyncExportSource(std::move(source), path, videoSolution, std::move(progressHandler), std::move(completion));
}

void QMAssetExport::asyncExportSource(Source source, const QString &path, const QString &videoSolution,
                                      ProgressHandler progressHandler, Completion completion)
{
    if (m_running.load()) {
        complete(completion, Error{ErrorCode::Busy, QStringLiteral("An export is running already")});
        return;
    }
    joinWorker();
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
    m_wake.notify_all();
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
    m_wake.notify_all();
}

bool QMAssetExport::checkpoint()
{
    std::unique_lock lock(m_mutex);
    if (m_paused && !m_cancelled) {
        m_held = true;
        m_wake.wait(lock, [this] { return !m_paused || m_cancelled; });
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

void QMAssetExport::run(Source source, QString path, QSize size, ProgressHandler progress, Completion completion)
{
    QMAVMovieWriter::Settings settings;
    settings.targetPath = path;
    QMAVMovieWriter::containerForPath(path, &settings.container);
    const bool video = settings.container != QMAVMovieWriter::Container::M4A;
    settings.size = size;
    settings.withAudio = source.hasSound || !video;   // a silent movie gets no sound track

    auto finishWith = [&](std::optional<Error> error) {
        m_running = false;   // before the completion is queued: cancel from now on does nothing
        complete(completion, std::move(error));
    };

    QMAVMovieWriter writer;
    QString error;
    if (!writer.open(settings, &error)) {
        finishWith(Error{ErrorCode::Encoding, error});
        return;
    }
    const bool withAudio = writer.hasAudio() && source.audio;
    const int fps = QMAVMovieWriter::kFramesPerSecond;
    const int rate = QMAVMovieWriter::kSampleRate;
    // Pictures: one per 1/30 s up to the end, at least one. Sound: 48 kHz samples over the same span
    // (for m4a over the exact duration), in blocks of one picture's length.
    const int64_t frames = video ? std::max<int64_t>(1, std::llround(source.durationSeconds * fps)) : 0;
    const int64_t samples = video ? frames * rate / fps : std::max<int64_t>(1, std::llround(source.durationSeconds * rate));
    const int64_t steps = video ? frames : (samples + rate / fps - 1) / (rate / fps);
    std::vector<float> block;
    QElapsedTimer sincePost;
    sincePost.start();
    int64_t samplesDone = 0;

    for (int64_t i = 0; i < steps; ++i) {
        if (!checkpoint()) {
            writer.abandon();
            finishWith(Error{ErrorCode::Cancelled, QString::fromLatin1(kCancelMessage)});
            return;
        }
        if (video) {
            const QImage image = source.frame(double(i) / fps, size);
            if (image.isNull()) {
                writer.abandon();
                finishWith(Error{ErrorCode::Encoding, QStringLiteral("No picture at %1 s").arg(double(i) / fps)});
                return;
            }
            if (!writer.writeVideoFrame(image, &error)) {
                writer.abandon();
                finishWith(Error{ErrorCode::Encoding, error});
                return;
            }
            ++m_frames;
        }
        if (withAudio) {
            const int64_t until = video ? (i + 1) * rate / fps : std::min(samples, (i + 1) * (rate / fps));
            const int count = int(until - samplesDone);
            block.assign(size_t(count) * 2, 0.0f);
            source.audio(block.data(), count);
            if (!writer.writeAudio(block.data(), count, &error)) {
                writer.abandon();
                finishWith(Error{ErrorCode::Encoding, error});
                return;
            }
            samplesDone = until;
        }
        if (sincePost.elapsed() >= 100) {
            sincePost.restart();
            postProgress(progress, double(i + 1) / double(steps) * 0.99);
        }
    }
    if (!checkpoint()) {
        writer.abandon();
        finishWith(Error{ErrorCode::Cancelled, QString::fromLatin1(kCancelMessage)});
        return;
    }
    if (!writer.finish(&error)) {
        writer.abandon();
        finishWith(Error{ErrorCode::Encoding, error});
        return;
    }
    postProgress(progress, 1.0);
    finishWith(std::nullopt);
}
