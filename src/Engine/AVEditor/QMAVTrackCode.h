#pragma once

#include <QtGlobal>

/**
 * @brief The kinds of timeline track, one code each.
 *
 * Project files, placeholder drag files ("4-0.txt") and the library's add
 * messages store these codes as plain integers, so the values are fixed.
 * Every code is held as `QMAVTrackCodeValue` where it is stored; compare
 * through the enum and the predicates below, never against a bare number.
 */
enum class QMAVTrackCode : quint64 {
    None = 0, ///< a layer inside a title, or a stored value outside 1–8
    MainVideo = 1,
    OverlayPicture = 2,
    Audio = 3,
    Text = 4,
    Filter = 5,
    Overlay = 6,
    Transition = 7, ///< never forms a track; a transition sits on a main clip
    Animation = 8,  ///< a downloadable animation clip of the library
};

/** @brief The one integer type a stored track code has. */
using QMAVTrackCodeValue = quint64;

constexpr QMAVTrackCodeValue trackCodeValue(QMAVTrackCode code)
{
    return static_cast<QMAVTrackCodeValue>(code);
}

/** @brief The code of a stored value; anything outside 1–8 is None. */
constexpr QMAVTrackCode trackCodeFromValue(QMAVTrackCodeValue value)
{
    return value >= 1 && value <= 8 ? static_cast<QMAVTrackCode>(value) : QMAVTrackCode::None;
}

/** @brief Codes whose clips come from a template of the catalogues (text, filter, overlay, transition). */
constexpr bool isTemplateTrackCode(QMAVTrackCode code)
{
    return code == QMAVTrackCode::Text || code == QMAVTrackCode::Filter || code == QMAVTrackCode::Overlay
        || code == QMAVTrackCode::Transition;
}

/** @brief Codes that form a track of the timeline: main video to overlay (1–6). */
constexpr bool isTimelineTrackCode(QMAVTrackCode code)
{
    return code >= QMAVTrackCode::MainVideo && code <= QMAVTrackCode::Overlay;
}

/** @brief Codes a lane class draws: the timeline tracks and the transitions over the main clips (1–7). */
constexpr bool hasLaneTrackCode(QMAVTrackCode code)
{
    return code >= QMAVTrackCode::MainVideo && code <= QMAVTrackCode::Transition;
}

/** @brief Codes of the items the compositor draws: main clips, pictures, titles and overlays. */
constexpr bool isVisualTrackCode(QMAVTrackCode code)
{
    return code == QMAVTrackCode::MainVideo || code == QMAVTrackCode::OverlayPicture || code == QMAVTrackCode::Text
        || code == QMAVTrackCode::Overlay;
}

/** @brief Tracks whose header carries a mute button: the ones with sound (main video, audio). */
constexpr bool hasSoundTrackCode(QMAVTrackCode code)
{
    return code == QMAVTrackCode::MainVideo || code == QMAVTrackCode::Audio;
}

/**
 * @brief The one integer type of the engine's sound tracks (`QMAVBaseItem::trackID`).
 *
 * Every kind of item starts on a track id of its own; the builder mutes and
 * unmutes sound by these ids, and project files store them.
 */
using QMAVTrackID = qint32;

namespace QMAVTrackIDs {
constexpr QMAVTrackID titleLayer = 0;     ///< a layer inside a title
constexpr QMAVTrackID mainVideo = 1;      ///< the clips of the main track
constexpr QMAVTrackID overlayPicture = 2; ///< picture-in-picture layers
constexpr QMAVTrackID audio = 11;         ///< music and recorded sound
} // namespace QMAVTrackIDs

/** @brief The track id an item of @p code starts on; `titleLayer` for codes without one of their own. */
constexpr QMAVTrackID defaultTrackIDForTrackCode(QMAVTrackCode code)
{
    switch (code) {
    case QMAVTrackCode::MainVideo:
        return QMAVTrackIDs::mainVideo;
    case QMAVTrackCode::OverlayPicture:
        return QMAVTrackIDs::overlayPicture;
    case QMAVTrackCode::Audio:
        return QMAVTrackIDs::audio;
    default:
        return QMAVTrackIDs::titleLayer;
    }
}
