/*
 * A process-wide player turns either the project or a preview program into pictures and sound.
 * QMAVPlatformPlayer holds the clock, rate and current range, and its signals drive the render
 * worker: runs while playing, exact stills while paused, and quick near pictures while scrubbing.
 * Finished frames come back on the player's thread through presentFrames and go out by
 * pictureShown to the attached layer. The project is recaptured into a snapshot program when the
 * builder changes, by notification, refresh request or a periodic revision check. A preview swaps
 * in another program and remembers the project time that endPreView returns to.
 */
#include "Engine/AVEditor/QMAVVideoPlayer.h"

#include "Engine/AVEditor/Media/QMAVStillImage.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVDemoProgram.h"
#include "Engine/AVEditor/QMAVMediaFileProgram.h"
#include "Engine/AVEditor/QMAVPlayerAudioOutput.h"
#include "Engine/AVEditor/QMAVPlayerLayer.h"
#include "Engine/AVEditor/QMAVPlayerRenderWorker.h"
#include "Engine/AVEditor/QMAVProjectProgram.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::unique_ptr<QMAVVideoPlayer> &playerInstance()
{
    // What the player uses at its end is made first, so that at the end of the
    // process it is destroyed after the player.
    NotificationCenter::defaultCenter();
    QMAVPlayerTimeSource::current();
    static std::unique_ptr<QMAVVideoPlayer> player;
    return player;
}

// These are the engine time units between two neighbouring frames of the step grid.
constexpr int64_t kUnitsPerStep = kEngineTimescale / QMAVVideoPlayer::kStepsPerSecond;

QSize pictureSize()
{
    // The size is read from the settings on each call, so a changed play size reaches the worker
    // at its next setSize.
    return QMAVDefaultSettings::playFrameSize().toSize();
}

} // namespace

QMAVVideoPlayer &QMAVVideoPlayer::sharedInstance()
{
    std::unique_ptr<QMAVVideoPlayer> &player = playerInstance();
    if (!player) {
        // The player is made on the first call. The post routine is added only when an application
        // object exists to run it.
        player.reset(new QMAVVideoPlayer);
        // The render thread draws with Qt's global thread pool and the player
        // is a QObject with timers: it ends with the application object at
        // the latest, never among the statics destroyed after it.
        if (QCoreApplication::instance())
            qAddPostRoutine(&QMAVVideoPlayer::releaseSharedInstance);
    }
    return *player;
}

void QMAVVideoPlayer::releaseSharedInstance()
{
    // A later sharedInstance call makes a fresh player.
    playerInstance().reset();
}

QMAVVideoPlayer::QMAVVideoPlayer()
{
    m_platform = new QMAVPlatformPlayer(this);
    QMAVPlayerTimeSource::setCurrent(m_platform);

    if (QMAVPlayerAudioOutput::isAvailable()) {
        m_audio = new QMAVPlayerAudioOutput(this);
        if (m_audio->isOpen()) {
            QMAVPlayerAudioOutput *audio = m_audio;
            // The audio clock drives the platform's time, so the pictures follow what is heard.
            // The raw pointer stays valid because the destructor clears this clock before deleting
            // the output.
            m_platform->setClock([audio] { return audio->clockSeconds(); });
        } else {
            // If the output fails to open, m_audio stays null and every audio call below is
            // skipped.
            delete m_audio;
            m_audio = nullptr;
        }
    }

    m_worker = std::make_unique<QMAVPlayerRenderWorker>([this] {
        // The worker's callback is queued onto the player's thread, and with this as its context a
        // call still pending when the player is destroyed is dropped.
        QMetaObject::invokeMethod(this, [this] { presentFrames(); }, Qt::QueuedConnection);
    });
    m_worker->setSize(pictureSize());

    connect(m_platform, &QMAVPlatformPlayer::rateChanged, this, &QMAVVideoPlayer::rateDidChange);
    connect(m_platform, &QMAVPlatformPlayer::timeJumped, this, &QMAVVideoPlayer::timeDidJump);
    connect(m_platform, &QMAVPlatformPlayer::timeScrubbed, this, &QMAVVideoPlayer::timeDidScrub);
    connect(m_platform, &QMAVPlatformPlayer::scrubEnded, this, &QMAVVideoPlayer::scrubDidEnd);
    m_scrubRest.setSingleShot(true);
    connect(&m_scrubRest, &QTimer::timeout, this, &QMAVVideoPlayer::scrubRested);
    // Each clock advance also tries to present, so a frame that becomes due is taken even without
    // a worker callback.
    connect(m_platform, &QMAVPlatformPlayer::timeAdvanced, this, [this] { presentFrames(); });

    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::updatePlayer,
                                                    [this](const Notification &) { projectDidChange(); });
    ensureBuilderConnection();

    // The program must exist before setProgram hands it to the worker and the audio, so it starts
    // empty and is then filled.
    m_project = std::make_shared<QMAVProjectProgram>(QMAVRenderSnapshot::empty());
    recaptureProject();
    setProgram(m_project);
    // false makes a new current item, since none exists yet.
    applyProjectRange(false);

    connect(&m_watchTimer, &QTimer::timeout, this, &QMAVVideoPlayer::watchProject);
    // The periodic watch catches builder changes that posted no notification.
    m_watchTimer.start(dispatchScaledMilliseconds(kWatchSeconds));
}

QMAVVideoPlayer::~QMAVVideoPlayer()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    m_watchTimer.stop();
    // The render thread ends before the programs it reads go.
    m_worker.reset();
    // The clock is cleared before the delete, so the platform never calls into a freed output.
    if (m_audio)
        m_platform->setClock({});
    delete m_audio;
    m_audio = nullptr;
}

void QMAVVideoPlayer::ensureBuilderConnection()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    // The connection is made once per builder instance, and a different shared builder is
    // connected anew.
    if (m_builder == &builder)
        return;
    m_builder = &builder;
    connect(&builder, &QMAVBuilder::refreshRequested, this, &QMAVVideoPlayer::refreshUI);
}

// ---- Picture view ------------------------------------------------------------------------

void QMAVVideoPlayer::setPlayParentLayer(QObject *layer)
{
    auto *target = dynamic_cast<QMAVPlayerLayer *>(layer);
    // An object that is not a player layer is warned about and then treated as null, which
    // detaches the current layer.
    if (layer && !target)
        qWarning("QMAVVideoPlayer::setPlayParentLayer: %s is not a player layer", layer->metaObject()->className());
    if (m_layer == layer && target)
        return;
    disconnect(m_layerConnection);
    m_layer = target ? layer : nullptr;
    if (!target)
        return;
    // The layer is the connection's context: once it is destroyed nothing more is delivered.
    m_layerConnection = connect(this, &QMAVVideoPlayer::pictureShown, layer,
                                [target](const QImage &picture, double seconds) {
                                    target->displayPlayerPicture(picture, seconds);
                                });
    // The new layer gets the current picture at once instead of waiting for the next frame.
    target->displayPlayerPicture(m_shownPicture, m_shownSeconds);
}

// ---- Transport ---------------------------------------------------------------------------

double QMAVVideoPlayer::startSeconds() const
{
    const auto item = m_platform->currentItem();
    return item ? item->minimumTime().seconds() : 0.0;
}

double QMAVVideoPlayer::endSeconds() const
{
    const auto item = m_platform->currentItem();
    // The end is never below the start. A range of zero length makes play return early.
    return item ? std::max(item->minimumTime().seconds(), item->duration().seconds()) : 0.0;
}

void QMAVVideoPlayer::play()
{
    const auto item = m_platform->currentItem();
    if (!item || endSeconds() <= startSeconds())
        return;
    // Play at the end starts again from the beginning.
    if (m_platform->currentSeconds() >= endSeconds())
        m_platform->seekToTime(item->minimumTime());
    m_platform->play();
}

void QMAVVideoPlayer::pause()
{
    m_platform->pause();
}

bool QMAVVideoPlayer::isPlaying() const
{
    // The player still counts as playing while the platform finishes a play at the end with its
    // rate already 0.
    return m_platform->rate() != 0.0 || m_platform->isEndingPlay();
}

void QMAVVideoPlayer::step(int frames)
{
    pause();
    const auto item = m_platform->currentItem();
    if (!item)
        return;
    const int64_t now = m_platform->currentTime().value;
    // On the 30 fps grid: from between two frames a step lands on the neighbouring one.
    int64_t target;
    // With, say, 20 units per step and now = 50, a step forward gives (2 + 1) * 20 = 60 and a step
    // back gives ((69 / 20) - 1) * 20 = 40. From exactly 60, the step back lands on 40.
    if (frames > 0)
        target = (now / kUnitsPerStep + frames) * kUnitsPerStep;
    else
        target = ((now + kUnitsPerStep - 1) / kUnitsPerStep + frames) * kUnitsPerStep;
    // The result is clamped to the range [minimum, max(minimum, duration)].
    target = std::clamp(target, item->minimumTime().value, std::max(item->minimumTime().value, item->duration().value));
    m_platform->seekToTime(CMTimeMake(target, kEngineTimescale));
}

void QMAVVideoPlayer::preStep()
{
    step(-1);
}

void QMAVVideoPlayer::nextStep()
{
    step(1);
}

void QMAVVideoPlayer::seekToTime(const CMTime &time)
{
    m_platform->seekToTime(time);
}

void QMAVVideoPlayer::scrubToTime(const CMTime &time)
{
    m_platform->scrubToTime(time);
}

void QMAVVideoPlayer::endScrub()
{
    m_platform->endScrub();
}

bool QMAVVideoPlayer::isRenderIdle() const
{
    return m_worker->isIdle();
}

void QMAVVideoPlayer::replay()
{
    const auto item = m_platform->currentItem();
    if (!item)
        return;
    m_platform->seekToTime(item->minimumTime());
    play();
}

void QMAVVideoPlayer::setVolume(double volume)
{
    // NaN keeps the previous volume; any other value is clamped, so +infinity becomes 1.
    if (std::isnan(volume))
        return;
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_audio)
        m_audio->setVolume(m_volume);
}

QMAVBaseItemPtr QMAVVideoPlayer::editItem() const
{
    // A preview has no edited item.
    if (m_previewing)
        return {};
    return QMAVBuilder::sharedInstance().editItem();
}

void QMAVVideoPlayer::addTimeObserver(QMAVPlayerTimeSource::ObserverToken token)
{
    if (token == m_heldToken)
        return;
    // Only one token is held, and taking a new one removes the earlier one from the platform.
    if (m_heldToken != QMAVPlayerTimeSource::kNoObserver)
        m_platform->removeTimeObserver(m_heldToken);
    m_heldToken = token;
}

void QMAVVideoPlayer::removeObserver(QMAVPlayerTimeSource::ObserverToken token)
{
    m_platform->removeTimeObserver(token);
    if (token == m_heldToken)
        m_heldToken = QMAVPlayerTimeSource::kNoObserver;
}

// ---- Rendering ---------------------------------------------------------------------------

void QMAVVideoPlayer::setProgram(QMAVPlaybackProgramPtr program)
{
    m_program = std::move(program);
    // The size is refreshed first, and the worker and the audio get the same program.
    m_worker->setSize(pictureSize());
    m_worker->setProgram(m_program);
    if (m_audio)
        m_audio->setProgram(m_program);
}

// At the very end the picture is the last one of what plays (the end itself
// is the first time after it).
double QMAVVideoPlayer::stillTime(double seconds) const
{
    const double end = endSeconds();
    // With an end at 10 s, for example, any time from 10 s on shows 10 s minus one time unit, but
    // never less than the start.
    if (end > startSeconds() && seconds >= end)
        seconds = std::max(startSeconds(), end - 1.0 / kEngineTimescale);
    return seconds;
}

void QMAVVideoPlayer::renderStillAt(double seconds, bool interruptible)
{
    // Every exact picture asked for ends what a drag had shown.
    m_scrubbing = false;
    m_scrubRest.stop();
    m_worker->setSize(pictureSize());
    m_worker->renderStill(stillTime(seconds), interruptible);
}

void QMAVVideoPlayer::rateDidChange(double rate)
{
    const double now = m_platform->currentSeconds();
    if (rate != 0.0) {
        m_worker->setSize(pictureSize());
        // The paused picture of this very time is on screen already: the run
        // starts with the next one, a picture ahead of the clock.
        const bool shownNow = !m_shownPicture.isNull() && std::abs(m_shownSeconds - now) < 1e-9
                              && m_worker->isIdle();
        const double first = shownNow ? now + QMAVPlayerRenderWorker::kFrameSeconds : now;
        m_worker->startRun(first, endSeconds());
        if (m_audio) {
            // The sound seeks to the clock's time before it resumes, so it starts where the
            // pictures do.
            m_audio->seek(now);
            m_audio->resume();
        }
    } else {
        if (m_audio)
            m_audio->suspend();
        // On a pause the sound is suspended and the exact picture of the stop time is drawn.
        renderStillAt(now);
    }
}

void QMAVVideoPlayer::timeDidJump(const CMTime &time)
{
    const double seconds = time.seconds();
    if (m_platform->rate() != 0.0) {
        // During play, a jump restarts the run from the new time.
        m_worker->startRun(seconds, endSeconds());
        if (m_audio)
            m_audio->seek(seconds);
    } else {
        renderStillAt(seconds);
    }
}

void QMAVVideoPlayer::timeDidScrub(const CMTime &time)
{
    if (m_platform->rate() != 0.0) {
        timeDidJump(time);
        return;
    }
    m_worker->setSize(pictureSize());
    m_worker->renderNear(stillTime(time.seconds()));
    m_scrubbing = true;
    // The rest timer restarts on every move, so the exact picture is asked for only once the
    // pointer has stayed still for kScrubRestSeconds.
    m_scrubRest.start(dispatchScaledMilliseconds(kScrubRestSeconds));
}

void QMAVVideoPlayer::scrubRested()
{
    // The pointer rests: the exact picture, given up as soon as the pointer moves on.
    if (m_scrubbing && m_platform->rate() == 0.0)
        renderStillAt(m_platform->currentSeconds(), true);
}

void QMAVVideoPlayer::scrubDidEnd()
{
    if (m_platform->rate() != 0.0)
        return;
    const double now = stillTime(m_platform->currentSeconds());
    m_scrubRest.stop();
    if (!m_scrubbing) {
        // The exact picture was asked for already (the pointer rested, or a seek): it is no longer given up.
        if (m_worker->holdStill(now))
            return;
        if (m_shownExact && !m_shownPicture.isNull() && std::abs(m_shownSeconds - now) < 1e-9)
            return;
    }
    renderStillAt(now);
}

void QMAVVideoPlayer::presentFrames()
{
    const bool playing = m_platform->rate() != 0.0;
    const double now = m_platform->currentSeconds();
    m_worker->setPlaybackPosition(now);
    int dropped = 0;
    // While paused the limit is infinite, so any ready frame is shown regardless of the clock.
    // While playing only frames due by now qualify, and the ones passed over are counted as
    // dropped.
    const auto frame = m_worker->takeDue(playing ? now : std::numeric_limits<double>::infinity(), &dropped);
    m_statistics.framesDropped += dropped;
    if (!frame)
        return;
    m_shownPicture = frame->image;
    m_shownSeconds = frame->seconds;
    m_shownExact = frame->exact;
    ++m_statistics.framesShown;
    emit pictureShown(m_shownPicture, m_shownSeconds);
}

QMAVVideoPlayer::Statistics QMAVVideoPlayer::statistics() const
{
    Statistics statistics = m_statistics;
    // The worker's skips are added on each read; resetStatistics offsets them.
    statistics.framesDropped += m_worker->skippedFrames();
    return statistics;
}

void QMAVVideoPlayer::resetStatistics()
{
    m_statistics = Statistics();
    // Storing minus the worker's current count makes statistics() report only the skips since the
    // reset. For example, with 12 skips at the reset and 15 now, it reports 3.
    m_statistics.framesDropped = -m_worker->skippedFrames();
}

// ---- The project -------------------------------------------------------------------------

void QMAVVideoPlayer::recaptureProject()
{
    ensureBuilderConnection();
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    m_project->setSnapshot(QMAVRenderSnapshot::capture(builder, m_captureOptions));
    // The revision is stored so that watchProject can tell when the builder moved on.
    m_capturedRevision = ProjectRevision::of(builder);
}

// The range of the project: the whole composition, or the edited clip.
void QMAVVideoPlayer::applyProjectRange(bool keepItem)
{
    const QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    CMTime minimum = kCMTimeZero;
    CMTime duration = builder.totalDuration();
    if (const QMAVBaseItemPtr edited = builder.editItem()) {
        minimum = edited->startTime();
        // An edited clip plays from its own start to the end of its insert range.
        duration = edited->insertRange().end();
    }
    // With keepItem the range changes in place and keeps the position. Otherwise a new item starts
    // at the time saved before a preview.
    if (keepItem && m_platform->currentItem())
        m_platform->updateCurrentItemRange(minimum, duration);
    else
        m_platform->replaceCurrentItem(minimum, duration, m_projectTimeBeforePreview);
}

void QMAVVideoPlayer::projectDidChange()
{
    // This ignores the player's own notification from postUpdatePlayer and any change during a
    // preview.
    if (m_postingUpdate || m_previewing)
        return;
    const double endBefore = endSeconds();
    const double startBefore = startSeconds();
    recaptureProject();
    applyProjectRange(true);
    const double now = m_platform->currentSeconds();
    if (m_platform->rate() != 0.0) {
        // During play the run restarts only when the range moved.
        if (endSeconds() != endBefore || startSeconds() != startBefore)
            m_worker->startRun(now, endSeconds());
    } else {
        renderStillAt(now);
    }
}

void QMAVVideoPlayer::refreshUI()
{
    if (m_previewing)
        return;
    recaptureProject();
    // Only a paused player redraws here.
    if (m_platform->rate() == 0.0)
        renderStillAt(m_platform->currentSeconds());
}

void QMAVVideoPlayer::watchProject()
{
    if (m_previewing)
        return;
    // The revision compares the list revision, the latest item revision and the preview ratio.
    if (ProjectRevision::of(QMAVBuilder::sharedInstance()) == m_capturedRevision)
        return;
    refreshUI();
}

QMAVVideoPlayer::ProjectRevision QMAVVideoPlayer::ProjectRevision::of(const QMAVBuilder &builder)
{
    return ProjectRevision{builder.listRevision(), builder.latestItemRevision(), builder.preViewRatio()};
}

void QMAVVideoPlayer::setCaptureOptions(const QMAVRenderSnapshot::CaptureOptions &options)
{
    m_captureOptions = options;
    refreshUI();
}

// ---- Previews ----------------------------------------------------------------------------

void QMAVVideoPlayer::postUpdatePlayer()
{
    // Observers reached during the post see the flag, so this player's own projectDidChange does
    // nothing.
    m_postingUpdate = true;
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    m_postingUpdate = false;
}

void QMAVVideoPlayer::startPreview(QMAVPlaybackProgramPtr program, bool autoPlay)
{
    m_platform->pause();
    // The project time is saved only on the first preview, so chained previews still return to it.
    if (!m_previewing)
        m_projectTimeBeforePreview = m_platform->currentTime();
    m_previewing = true;
    m_preViewImage = program->stillImage();
    setProgram(program);
    const double duration = program->durationSeconds();
    if (duration > 0.0)
        m_platform->replaceCurrentItem(kCMTimeZero, CMTimeMakeWithSeconds(duration, kEngineTimescale), kCMTimeZero);
    else
        m_platform->clearCurrentItem();
    renderStillAt(0.0);
    postUpdatePlayer();
    if (autoPlay)
        play();
}

void QMAVVideoPlayer::endPreView()
{
    if (!m_previewing)
        return;
    m_platform->pause();
    m_previewing = false;
    m_preViewImage = QImage();
    recaptureProject();
    setProgram(m_project);
    // This places a new item at the saved project time, which is reset to zero just after.
    applyProjectRange(false);
    renderStillAt(m_platform->currentSeconds());
    m_projectTimeBeforePreview = kCMTimeZero;
    postUpdatePlayer();
}

bool QMAVVideoPlayer::playWithImageName_autoPlay(const QString &imageName, bool autoPlay)
{
    if (imageName.isEmpty())
        return false;
    QImage image;
    // An absolute name is loaded from disk only if it names a file, and any other name comes from
    // the shape resources. A null image is still passed on, and QMAVDemoProgram::still decides
    // whether a program results.
    if (QFileInfo(imageName).isAbsolute()) {
        if (QFileInfo(imageName).isFile())
            image = QMAVStillImage::load(imageName);
    } else {
        image = QMAVShapeImages::resourceImage(imageName);
    }
    const auto program = QMAVDemoProgram::still(image);
    if (!program)
        return false;
    startPreview(program, autoPlay);
    return true;
}

bool QMAVVideoPlayer::playWithGLFilterType_autoPlay(int filterType, bool autoPlay)
{
    const auto program = QMAVDemoProgram::filter(filterType);
    if (!program)
        return false;
    startPreview(program, autoPlay);
    return true;
}

bool QMAVVideoPlayer::playWithTransitionType_autoPlay(int transitionType, bool autoPlay)
{
    const auto program = QMAVDemoProgram::transition(transitionType);
    if (!program)
        return false;
    startPreview(program, autoPlay);
    return true;
}

bool QMAVVideoPlayer::playWithPreViewSource_autoPlay(const QString &path, bool autoPlay)
{
    const auto program = QMAVMediaFileProgram::make(path);
    if (!program)
        return false;
    startPreview(program, autoPlay);
    return true;
}
