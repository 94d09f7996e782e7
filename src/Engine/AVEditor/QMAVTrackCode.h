#pragma once

#include <QtGlobal>

/**
 * @brief The kinds of timeline track, one code each.
 *
 * Project files, placeholder drag files ("4-0.txt") and the library's add
 * messages store these codes as plain integers, so the values are fixed.
 * Every code is held as `QMAVTrackCodeValue` where it is stored; compare
 * through the enum.
 */
enum class QMAVTrackCode : quint64 {
    None = 0,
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
