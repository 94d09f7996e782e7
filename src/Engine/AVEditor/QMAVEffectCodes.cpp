/*
 * Builds the code tables and name lists once, as function-local statics, and answers the
 * membership and name lookups by linear search. Every isKnown and name function reads one of these
 * six tables, so adding an entry is what makes a code known and named. Codes are unique within
 * each table. Names repeat across tables ("zoom_in", "zoom_out", "pixelate"), so a name identifies
 * an effect only together with its table.
 */
#include "Engine/AVEditor/QMAVEffectCodes.h"

#include <algorithm>

using CodeEntry = QMAVEffectCodes::CodeEntry;

namespace {

// Returns the name of the first entry whose code matches, or an empty QString when none does. This
// includes code 0, since no table holds a None entry. Example: nameOf(filters(), 107) gives
// "rgb_split"; nameOf(filters(), 11) gives "".
QString nameOf(const QList<CodeEntry> &table, int code)
{
    const auto it = std::find_if(table.cbegin(), table.cend(),
                                 [code](const CodeEntry &entry) { return entry.code == code; });
    return it == table.cend() ? QString() : it->name;
}

// Uses the same matching as nameOf but answers only whether a match exists. The largest table has
// 21 entries, so a scan is short.
bool contains(const QList<CodeEntry> &table, int code)
{
    return std::any_of(table.cbegin(), table.cend(),
                       [code](const CodeEntry &entry) { return entry.code == code; });
}

} // namespace

const QList<CodeEntry> &QMAVEffectCodes::transitions()
{
    // C++ initializes this static on the first call, even under concurrent calls. The returned
    // reference stays valid for the rest of the program. It holds codes 1 to 18 in catalogue
    // order.
    static const QList<CodeEntry> table = {
        {TransitionDissolve, QStringLiteral("dissolve")},
        {TransitionFadeThroughBlack, QStringLiteral("fade_black")},
        {TransitionFadeThroughWhite, QStringLiteral("fade_white")},
        {TransitionWipeLeft, QStringLiteral("wipe_left")},
        {TransitionWipeRight, QStringLiteral("wipe_right")},
        {TransitionWipeUp, QStringLiteral("wipe_up")},
        {TransitionWipeDown, QStringLiteral("wipe_down")},
        {TransitionSlideLeft, QStringLiteral("slide_left")},
        {TransitionSlideRight, QStringLiteral("slide_right")},
        {TransitionPushUp, QStringLiteral("push_up")},
        {TransitionPushDown, QStringLiteral("push_down")},
        {TransitionZoomIn, QStringLiteral("zoom_in")},
        {TransitionZoomOut, QStringLiteral("zoom_out")},
        {TransitionCircleOpen, QStringLiteral("circle_open")},
        {TransitionClockWipe, QStringLiteral("clock_wipe")},
        {TransitionBlinds, QStringLiteral("blinds")},
        {TransitionPixelate, QStringLiteral("pixelate")},
        {TransitionBlurDissolve, QStringLiteral("blur_dissolve")},
    };
    return table;
}

const QList<CodeEntry> &QMAVEffectCodes::filters()
{
    // Colour codes 1 to 10 come first, then shader codes 100 to 110. Codes 11 to 99 and above 110
    // are absent: isShaderFilter(150) is true, but isKnownFilter(150) is false.
    static const QList<CodeEntry> table = {
        {FilterMono, QStringLiteral("mono")},
        {FilterSepia, QStringLiteral("sepia")},
        {FilterWarm, QStringLiteral("warm")},
        {FilterCool, QStringLiteral("cool")},
        {FilterVivid, QStringLiteral("vivid")},
        {FilterFaded, QStringLiteral("faded")},
        {FilterNoir, QStringLiteral("noir")},
        {FilterVintage, QStringLiteral("vintage")},
        {FilterTealOrange, QStringLiteral("teal_orange")},
        {FilterInvert, QStringLiteral("invert")},
        {FilterSoftBlur, QStringLiteral("soft_blur")},
        {FilterVignette, QStringLiteral("vignette")},
        {FilterPixelate, QStringLiteral("pixelate")},
        {FilterSketch, QStringLiteral("sketch")},
        {FilterEmboss, QStringLiteral("emboss")},
        {FilterPosterize, QStringLiteral("posterize")},
        {FilterFilmGrain, QStringLiteral("film_grain")},
        {FilterRgbSplit, QStringLiteral("rgb_split")},
        {FilterMirror, QStringLiteral("mirror")},
        {FilterGlow, QStringLiteral("glow")},
        {FilterSharpen, QStringLiteral("sharpen")},
    };
    return table;
}

const QList<CodeEntry> &QMAVEffectCodes::motions()
{
    // Holds codes 1 to 12. Code 0 (no motion) is left out, so motionName(0) is empty.
    static const QList<CodeEntry> table = {
        {MotionZoomIn, QStringLiteral("zoom_in")},
        {MotionZoomOut, QStringLiteral("zoom_out")},
        {MotionPanLeft, QStringLiteral("pan_left")},
        {MotionPanRight, QStringLiteral("pan_right")},
        {MotionPanUp, QStringLiteral("pan_up")},
        {MotionPanDown, QStringLiteral("pan_down")},
        {MotionFadeIn, QStringLiteral("fade_in")},
        {MotionPopIn, QStringLiteral("pop_in")},
        {MotionSlideInLeft, QStringLiteral("slide_in_left")},
        {MotionSlideInBottom, QStringLiteral("slide_in_bottom")},
        {MotionSpinIn, QStringLiteral("spin_in")},
        {MotionPulse, QStringLiteral("pulse")},
    };
    return table;
}

// Lookups in these string lists are exact and case-sensitive: "snow" is known, "Snow" is not.
const QStringList &QMAVEffectCodes::overlays()
{
    static const QStringList table = {
        OverlaySnow, OverlayRain, OverlayBokeh, OverlayConfetti, OverlayHearts,
        OverlaySparkles, OverlayBubbles, OverlayLightLeak, OverlayOldFilm, OverlayFireflies,
    };
    return table;
}

// The empty name is not in the list, so isKnownMask("") is false even though it means no mask.
const QStringList &QMAVEffectCodes::masks()
{
    static const QStringList table = {
        MaskCircle, MaskRounded, MaskHeart, MaskStar, MaskHexagon,
        MaskDiamond, MaskTriangle, MaskSoftCircle, MaskCloud, MaskFlower,
    };
    return table;
}

const QStringList &QMAVEffectCodes::textBackgrounds()
{
    static const QStringList table = {
        TextBgLowerThird, TextBgBanner, TextBgRibbon, TextBgBubble,
        TextBgLetterbox, TextBgTag, TextBgFrame,
    };
    return table;
}

// True for 1 to 18; false for 0 and anything else.
bool QMAVEffectCodes::isKnownTransition(int code)
{
    return contains(transitions(), code);
}

bool QMAVEffectCodes::isKnownFilter(int code)
{
    return contains(filters(), code);
}

bool QMAVEffectCodes::isKnownMotion(int code)
{
    return contains(motions(), code);
}

// QStringList::contains compares with Qt::CaseSensitive by default.
bool QMAVEffectCodes::isKnownOverlay(const QString &sourceName)
{
    return overlays().contains(sourceName);
}

bool QMAVEffectCodes::isKnownMask(const QString &maskImageName)
{
    return masks().contains(maskImageName);
}

bool QMAVEffectCodes::isKnownTextBackground(const QString &imageName)
{
    return textBackgrounds().contains(imageName);
}

// Example: transitionName(4) gives "wipe_left"; transitionName(0) gives an empty string.
QString QMAVEffectCodes::transitionName(int code)
{
    return nameOf(transitions(), code);
}

QString QMAVEffectCodes::filterName(int code)
{
    return nameOf(filters(), code);
}

// motionName(1) and transitionName(12) both give "zoom_in".
QString QMAVEffectCodes::motionName(int code)
{
    return nameOf(motions(), code);
}
