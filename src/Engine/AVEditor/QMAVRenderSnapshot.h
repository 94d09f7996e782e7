#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QSet>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QMAVBuilder;
class QMAVMainItem;
class QMAVBaseStackItem;
class QMAVRichTextItem;
class QMAVRenderSnapshot;

/** @brief Snapshots are shared read-only between the main thread and render workers. */
using QMAVRenderSnapshotPtr = std::shared_ptr<const QMAVRenderSnapshot>;

/**
 * @brief An immutable picture of the composition at one moment: what the
 * compositor and the mixer render from.
 *
 * capture() runs on the main thread and copies every registered item (deep
 * copies, so later edits of the live items never reach a snapshot), together
 * with what the builder knows about them: the main-track order, which sounds
 * are silenced, the visual end and the picture size of the ratio. After that
 * the snapshot is never changed, so any number of threads may read it while
 * the user keeps editing; a renderer takes a new snapshot whenever it wants
 * the current state (copies are cheap: items are small values).
 *
 * All times are seconds of the timeline (exact: the engine's times are
 * multiples of 1/600 s).
 */
class QMAVRenderSnapshot
{
public:
    /** @brief A clip of the main track, in main-track order. */
    struct MainClip
    {
        std::shared_ptr<const QMAVMainItem> item;
        double start = 0.0;        ///< timeline seconds
        double length = 0.0;       ///< timeline seconds
        double sourceStart = 0.0;  ///< source seconds at the clip's start (the in-point at the item's speed)
        double speed = 1.0;
        bool isPhoto = false;
        double end() const { return start + length; }
    };

    /** @brief A picture laid over the main track (overlaid video or picture). */
    struct Layer
    {
        std::shared_ptr<const QMAVBaseStackItem> item;
        double start = 0.0;
        double length = 0.0;
        double sourceStart = 0.0;
        double speed = 1.0;
        bool isVideo = false;
        double end() const { return start + length; }
    };

    /** @brief A title; hidden layers are already left out of the copy. */
    struct Title
    {
        std::shared_ptr<const QMAVRichTextItem> item;
        double start = 0.0;
        double length = 0.0;
        double end() const { return start + length; }
    };

    /** @brief A filter look over everything below it. */
    struct Filter
    {
        int filterType = 0;
        double start = 0.0;
        double length = 0.0;
        double end() const { return start + length; }
    };

    /** @brief An animated overlay. */
    struct Overlay
    {
        QString sourceName;
        double start = 0.0;
        double length = 0.0;
        double end() const { return start + length; }
    };

    /** @brief One audible sound: only items that play are listed (mute and separation already decided). */
    struct Sound
    {
        QString path;
        double start = 0.0;
        double length = 0.0;
        double sourceStart = 0.0;
        double speed = 1.0;
        double gain = 1.0;         ///< 2 × volume
        double fadeIn = 0.0;       ///< timeline seconds
        double fadeOut = 0.0;
        double end() const { return start + length; }
    };

    struct CaptureOptions
    {
        /**
         * Drawing order of picture layers, bottom first (the track order the
         * timeline knows). Registered layers missing here follow in the
         * builder's order of registration. Empty: the builder's layer
         * order (QMAVBuilder::layerOrder), itself empty until set.
         */
        std::vector<QMAVBaseItemPtr> layerOrder;
        /** Items (layers, titles, a title's text or picture layers) the preview shows by other means: not drawn. */
        QSet<const QMAVBaseItem *> hiddenItems;
    };

    /** @brief The builder's composition as it stands. Main thread. */
    static QMAVRenderSnapshotPtr capture(const QMAVBuilder &builder, const CaptureOptions &options = {});
    /** @brief A composition with nothing in it (every frame black, silence). */
    static QMAVRenderSnapshotPtr empty();

    /** @brief The coordinate space of layer frames and font sizes: QMAVDefaultSettings::playFrameSize at capture. */
    QSizeF playFrameSize() const { return m_playFrameSize; }
    int ratio() const { return m_ratio; }
    /** @brief End of the visual part (QMAVBuilder::maxVideoTimeDuration); frames from here on are black. */
    double visualEnd() const { return m_visualEnd; }
    /** @brief End of the whole composition, sound included. */
    double totalEnd() const { return m_totalEnd; }

    const std::vector<MainClip> &mainClips() const { return m_mainClips; }
    const std::vector<Layer> &layers() const { return m_layers; }
    const std::vector<Title> &titles() const { return m_titles; }
    const std::vector<Filter> &filters() const { return m_filters; }
    const std::vector<Overlay> &overlays() const { return m_overlays; }
    const std::vector<Sound> &sounds() const { return m_sounds; }

    /** @brief Index of the main clip shown at @p seconds, or -1. */
    int mainClipIndexAt(double seconds) const;

private:
    QMAVRenderSnapshot() = default;

    QSizeF m_playFrameSize;
    int m_ratio = 0;
    double m_visualEnd = 0.0;
    double m_totalEnd = 0.0;
    std::vector<MainClip> m_mainClips;
    std::vector<Layer> m_layers;
    std::vector<Title> m_titles;
    std::vector<Filter> m_filters;
    std::vector<Overlay> m_overlays;
    std::vector<Sound> m_sounds;
};
