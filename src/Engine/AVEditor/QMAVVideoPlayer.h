#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVPlatformPlayer.h"
#include "Engine/AVEditor/QMAVPlaybackProgram.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Platform/CMTime.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QMAVBuilder;
class QMAVPlayerAudioOutput;
class QMAVPlayerLayer;
class QMAVPlayerRenderWorker;
class QMAVProjectProgram;

/**
 * @brief The engine's player: plays the project (or a library preview) into
 * the preview's picture view, with sound. One for the program's life
 * (sharedInstance).
 *
 * Time and transport live in the platform player (currentPlayer/avplayer),
 * which the preview and the timeline follow with time observers. The player
 * renders what its time says: a render thread composes pictures of
 * `playFrameSize` ahead of the time (QMAVPlayerRenderWorker), the main
 * thread only shows the one due and hands it, with its time, to the layer
 * given to setPlayParentLayer (pictureShown carries the same); the engine
 * draws into no view itself. A sound thread mixes into the sound device,
 * whose clock then drives the time. Without a sound device the time runs on a monotonic
 * clock, silently, and everything else is the same.
 *
 * The project: on "updatePlayer" (the builder changed the composition) and on
 * refreshUI the player takes a new snapshot of the builder and goes on from
 * the same time, playing or paused: no restart. Live settings that post
 * nothing (colours, volume, frames, texts…) are noticed four times a second
 * by comparing revisions: the builder's list revision and the latest
 * revision of its items, which every setter bumps. In the builder's
 * single-item edit mode playback and seeks stay inside the edited clip (from its start to its end
 * on the timeline; the current item's duration is that end).
 *
 * Previews replace the project until endPreView: a picture
 * (playWithImageName_autoPlay, shown, not played), a filter or transition
 * demo on sample pictures, or a media file. A preview that cannot be made
 * (unknown name or code, a missing or broken file) changes nothing and
 * answers false. Starting and ending a preview posts "updatePlayer", so
 * the preview re-attaches its observer and reads the new item.
 *
 * Main thread only.
 */
class QMAVVideoPlayer : public QObject
{
    Q_OBJECT
public:
    static QMAVVideoPlayer &sharedInstance();
    /** @brief Ends the player (its threads stop); the program calls it before its application object goes. */
    static void releaseSharedInstance();
    /** @brief Tests: drops the player (a new one is made on next use). */
    static void resetSharedInstanceForTests() { releaseSharedInstance(); }

    ~QMAVVideoPlayer() override;

    /**
     * @brief Every picture shown from now on is handed to @p layer (a QObject
     * that is a QMAVPlayerLayer), starting with the one on screen now; the
     * layer draws it. Null, or an object that is not a QMAVPlayerLayer: no
     * layer. A layer that is destroyed is dropped (playParentLayer answers
     * null).
     */
    void setPlayParentLayer(QObject *layer);
    QObject *playParentLayer() const { return m_layer; }

    void play();
    void pause();
    /** @brief Playing; also true during the observer call at the end of play. */
    bool isPlaying() const;
    /** @brief Pauses and moves one frame of 30 fps back, not before the start. */
    void preStep();
    /** @brief Pauses and moves one frame of 30 fps on, not past the end. */
    void nextStep();
    /** @brief Moves to @p time (any timescale), clamped to what plays; the picture of exactly that time shows. */
    void seekToTime(const CMTime &time);
    /**
     * @brief Moves to @p time as seekToTime does, for a pointer dragging the
     * time (the playhead, a slider): while paused, a picture near the time
     * shows at once (the nearest already decoded or the key frame before it,
     * QMAVFrameSource::nearFrameAtTime), then the picture of exactly that time
     * once the pointer rests for kScrubRestSeconds or endScrub comes. A step
     * replaced by a newer one before it was made is never made. While playing
     * it is a seek.
     */
    void scrubToTime(const CMTime &time);
    /** @brief The drag ended: the picture of exactly the current time shows, if it does not already. */
    void endScrub();
    /** @brief The picture shown last is that of its time (false for a near picture of a drag). */
    bool isShownPictureExact() const { return m_shownExact; }
    /** @brief The render thread has nothing in hand: no picture being made or waiting, no decoder settling. */
    bool isRenderIdle() const;
    /** @brief How long a dragging pointer rests before the exact picture is made (seconds, scaled by the dispatch time scale). */
    static constexpr double kScrubRestSeconds = 0.1;
    /** @brief From the start, playing. */
    void replay();
    /** @brief Loudness 0–1 (linear); values outside are clamped, a value that is not a number is ignored. */
    void setVolume(double volume);
    double volume() const { return m_volume; }

    QMAVPlatformPlayer *currentPlayer() { return m_platform; }
    QMAVPlatformPlayer *avplayer() { return m_platform; }
    /** @brief The item being played, or null (a still preview). */
    std::shared_ptr<QMAVPlayerItem> playItem() const { return m_platform->currentItem(); }
    /** @brief The picture of a still preview, or null. */
    QImage preViewImage() const { return m_preViewImage; }
    /** @brief The builder's edited item in the single-item edit mode (not during a preview), or null. */
    QMAVBaseItemPtr editItem() const;

    /**
     * @brief The player holds @p token, an observer of currentPlayer(). Holding
     * a new token removes the one held before (a host re-attaches at every
     * "updatePlayer"), so observers handed here never pile up.
     */
    void addTimeObserver(QMAVPlayerTimeSource::ObserverToken token);
    /** @brief Removes @p token's observer from the platform player. */
    void removeObserver(QMAVPlayerTimeSource::ObserverToken token);

    /** @brief Ends a preview: the project shows again where it was. Nothing without a preview. */
    void endPreView();
    bool isPreviewing() const { return m_previewing; }
    /** @brief A picture: an absolute file path or the name of an application image. */
    bool playWithImageName_autoPlay(const QString &imageName, bool autoPlay);
    /** @brief A demo of filter @p filterType on a sample picture. */
    bool playWithGLFilterType_autoPlay(int filterType, bool autoPlay);
    /** @brief A demo of transition @p transitionType between two sample pictures. */
    bool playWithTransitionType_autoPlay(int transitionType, bool autoPlay);
    /** @brief A media file (absolute path) on its own. */
    bool playWithPreViewSource_autoPlay(const QString &path, bool autoPlay);

    /** @brief Takes the project again and redraws the paused picture (QMAVBuilder::refreshUI comes here). */
    void refreshUI();
    /** @brief The layer order and hidden items used for every snapshot from now on. */
    void setCaptureOptions(const QMAVRenderSnapshot::CaptureOptions &options);
    const QMAVRenderSnapshot::CaptureOptions &captureOptions() const { return m_captureOptions; }

    /** @brief The last picture shown and its time (seconds). */
    const QImage &currentPicture() const { return m_shownPicture; }
    double currentPictureSeconds() const { return m_shownSeconds; }

    struct Statistics
    {
        int framesShown = 0;
        int framesDropped = 0;   ///< made too late to be shown, or never made because late
    };
    Statistics statistics() const;
    void resetStatistics();
    /** @brief Sound goes to a device (false: silent, monotonic clock). */
    bool hasSoundOutput() const { return m_audio != nullptr; }

    static constexpr int kStepsPerSecond = 30;
    /** @brief How often live settings of the items are looked at (seconds, scaled by the dispatch time scale). */
    static constexpr double kWatchSeconds = 0.25;

signals:
    /** @brief A new picture was shown (main thread). */
    void pictureShown(const QImage &picture, double seconds);

private:
    QMAVVideoPlayer();

    void ensureBuilderConnection();
    void projectDidChange();
    void recaptureProject();
    void watchProject();
    void applyProjectRange(bool keepItem);
    void startPreview(QMAVPlaybackProgramPtr program, bool autoPlay);
    void setProgram(QMAVPlaybackProgramPtr program);
    void postUpdatePlayer();
    void rateDidChange(double rate);
    void timeDidJump(const CMTime &time);
    void timeDidScrub(const CMTime &time);
    void scrubDidEnd();
    void scrubRested();
    void presentFrames();
    void renderStillAt(double seconds, bool interruptible = false);
    /** The time a still is made at: inside what plays, before its end. */
    double stillTime(double seconds) const;
    double endSeconds() const;
    double startSeconds() const;
    void step(int frames);

    QMAVPlatformPlayer *m_platform = nullptr;
    QPointer<QObject> m_layer;
    QMetaObject::Connection m_layerConnection;
    QMAVPlayerAudioOutput *m_audio = nullptr;
    std::unique_ptr<QMAVPlayerRenderWorker> m_worker;
    std::shared_ptr<QMAVProjectProgram> m_project;
    QMAVPlaybackProgramPtr m_program;
    QPointer<QMAVBuilder> m_builder;
    QMAVRenderSnapshot::CaptureOptions m_captureOptions;
    // What the last snapshot was taken of: the builder's list, the items' latest
    // revision (every setter bumps it) and the ratio. Equal: nothing to take again.
    struct ProjectRevision
    {
        quint64 list = 0;
        quint64 items = 0;
        int ratio = -1;
        static ProjectRevision of(const QMAVBuilder &builder);
        bool operator==(const ProjectRevision &) const = default;
    };
    ProjectRevision m_capturedRevision;
    QTimer m_watchTimer;

    bool m_previewing = false;
    bool m_postingUpdate = false;
    CMTime m_projectTimeBeforePreview = kCMTimeZero;
    QImage m_preViewImage;
    double m_volume = 1.0;
    QMAVPlayerTimeSource::ObserverToken m_heldToken = QMAVPlayerTimeSource::kNoObserver;

    QImage m_shownPicture;
    double m_shownSeconds = 0.0;
    bool m_shownExact = true;
    bool m_scrubbing = false;  ///< near pictures shown since the last exact one was asked for
    QTimer m_scrubRest;
    Statistics m_statistics;
};
