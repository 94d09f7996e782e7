#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/**
 * @brief The effect codes shared by the template catalogues and the compositor.
 *
 * Every look the editor offers is named here once: the transition codes of
 * main-track clips (`transitionType`), the filter codes of filter items
 * (`filterType`), the overlay names of overlay items (`sourceName`), the mask
 * picture names of picture layers (`maskImageName`), the motion presets of
 * photos, picture layers and text layers (`animationType`) and the background
 * pictures of text templates (`textBgImageName`). The catalogues in
 * Resources/Templates may only use what this table lists; the compositor
 * implements every entry and renders an unknown code as no effect.
 *
 * Conventions for the compositor, for every entry below:
 * - `p` is the progress of a timed effect, 0 at its start and 1 at its end.
 * - "A" is the outgoing picture, "B" the incoming one (transitions).
 * - Looks depend only on the project, the time and the frame size, never on a
 *   clock or a random source: any noise is seeded from the frame time.
 * - Sizes are given as fractions of the frame so that the preview and the
 *   export agree at every frame size.
 *
 * Thread-safe: everything here is constant data.
 */
class QMAVEffectCodes
{
public:
    /**
     * @brief Transition codes, played across the cut after a main-track clip.
     *
     * 0 means no transition (also the code a deleted transition badge leaves).
     */
    enum Transition : int {
        TransitionNone = 0,
        /** Cross-fade: A × (1 − p) + B × p. */
        TransitionDissolve = 1,
        /** A fades to black over the first half, B fades up from black over the second. */
        TransitionFadeThroughBlack = 2,
        /** As fade through black, through white. */
        TransitionFadeThroughWhite = 3,
        /** A hard edge travels from the right edge to the left, uncovering B behind it (B shows on the right). */
        TransitionWipeLeft = 4,
        /** A hard edge travels from the left edge to the right, uncovering B (B shows on the left). */
        TransitionWipeRight = 5,
        /** A hard edge travels from the bottom to the top, uncovering B from below. */
        TransitionWipeUp = 6,
        /** A hard edge travels from the top to the bottom, uncovering B from above. */
        TransitionWipeDown = 7,
        /** B slides in from the right edge over A, which stays still; B's left edge at x = W × (1 − p). */
        TransitionSlideLeft = 8,
        /** B slides in from the left edge over A. */
        TransitionSlideRight = 9,
        /** A and B move up together: A leaves at the top while B enters from the bottom (push). */
        TransitionPushUp = 10,
        /** A and B move down together: A leaves at the bottom while B enters from the top (push). */
        TransitionPushDown = 11,
        /** A scales up from 1 to 1.5 about the centre while fading out, revealing B at full size behind it. */
        TransitionZoomIn = 12,
        /** B scales from 1.5 down to 1 about the centre while fading in over A. */
        TransitionZoomOut = 13,
        /** A circle centred on the frame grows from nothing until it covers the corners; B inside, A outside (iris). */
        TransitionCircleOpen = 14,
        /** A radius sweeps clockwise from 12 o'clock; B in the swept sector, A elsewhere. */
        TransitionClockWipe = 15,
        /** 10 horizontal bands, each of height H/10, open from their top edge at once; B inside the opened part. */
        TransitionBlinds = 16,
        /** A coarsens into blocks up to 1/20 of the frame width by the midpoint, the blocks switch to B and refine again. */
        TransitionPixelate = 17,
        /** A blurs (radius up to 1/40 of the frame width at the midpoint) while dissolving into B, which sharpens. */
        TransitionBlurDissolve = 18,
    };

    /**
     * @brief Filter codes of filter items. Two kinds, told apart by the code:
     *
     * - colour filters (1 to 99) change each pixel from its own colour alone
     *   (a colour matrix, curve or lookup); their preview is their thumbnail
     *   picture, shown as it stands;
     * - shader filters (100 and above) look at neighbouring pixels or the
     *   pixel's place in the frame (blur, edges, vignette, grain...); their
     *   preview plays the effect live.
     *
     * A filter applies to everything composed below it within its range, at
     * full strength for the whole range (no fade).
     */
    enum Filter : int {
        FilterNone = 0,
        /** Black and white: luma 0.299 R + 0.587 G + 0.114 B on all channels. */
        FilterMono = 1,
        /** Brown-toned monochrome: the classic sepia matrix (R' = .393R + .769G + .189B, …), clipped. */
        FilterSepia = 2,
        /** Warm light: red × 1.10, green × 1.03, blue × 0.85, then +4 % brightness. */
        FilterWarm = 3,
        /** Cool light: red × 0.88, green × 1.00, blue × 1.12. */
        FilterCool = 4,
        /** Vivid: saturation × 1.5 about the luma, contrast × 1.1 about mid grey. */
        FilterVivid = 5,
        /** Faded film: contrast × 0.8 about mid grey, blacks lifted by 10 %, saturation × 0.8. */
        FilterFaded = 6,
        /** Noir: mono with an S-curve (contrast × 1.6 about mid grey), clipped. */
        FilterNoir = 7,
        /** Vintage: saturation × 0.6, a yellow-green tint (+6 % R, +3 % G, −10 % B) and blacks lifted by 6 %. */
        FilterVintage = 8,
        /** Teal and orange: shadows pushed towards teal (0, 0.5, 0.5), highlights towards orange (1, 0.6, 0.2), 25 % mix by luma. */
        FilterTealOrange = 9,
        /** Negative: every channel c becomes 1 − c. */
        FilterInvert = 10,

        /** First code of the shader kind. */
        FilterFirstShader = 100,
        /** Soft focus: Gaussian blur of radius 1/80 of the frame width. */
        FilterSoftBlur = 100,
        /** Vignette: darkens towards the corners, factor 1 − 0.7 × smoothstep(0.45, 0.85, r), r the distance from the centre over half the diagonal. */
        FilterVignette = 101,
        /** Pixelate: blocks of 1/48 of the frame width, each the mean of its pixels. */
        FilterPixelate = 102,
        /** Pencil sketch: Sobel edge strength on luma, drawn dark on white paper. */
        FilterSketch = 103,
        /** Emboss: relief from the luma difference along the diagonal, on mid grey. */
        FilterEmboss = 104,
        /** Posterize: 4 levels per channel, with a Gaussian pre-blur of 1/400 of the width against speckle. */
        FilterPosterize = 105,
        /** Film grain: luma noise of amplitude 8 %, new pattern every frame, seeded from the frame time. */
        FilterFilmGrain = 106,
        /** RGB split: red shifted left and blue shifted right by 1/120 of the frame width. */
        FilterRgbSplit = 107,
        /** Mirror: the left half is reflected onto the right half. */
        FilterMirror = 108,
        /** Glow: a blurred copy (radius 1/60 of the width) of the parts above 70 % luma added on top (screen). */
        FilterGlow = 109,
        /** Sharpen: unsharp mask, radius 1/400 of the width, amount 1.0. */
        FilterSharpen = 110,
    };

    /**
     * @brief Motion presets (`animationType`) of photos on the main track, picture
     * layers and text layers. 0 means no motion.
     *
     * The Ken Burns moves (zoom and pan) run over the whole time the item is
     * shown; the entrances run over the item's first second (or its whole
     * length when shorter) and then hold; the loops repeat every two seconds.
     * Moves act on the item's picture inside its own frame (a main-track photo
     * inside the output frame, a layer inside its `frame`): a layer never
     * leaves its frame by a Ken Burns move, but entrances may start outside it.
     */
    enum Motion : int {
        MotionNone = 0,
        /** Ken Burns zoom in: scale 1.0 → 1.25 about the centre, linear over the item. */
        MotionZoomIn = 1,
        /** Ken Burns zoom out: scale 1.25 → 1.0 about the centre. */
        MotionZoomOut = 2,
        /** Pan left: at scale 1.2, the view travels from the right edge to the left edge. */
        MotionPanLeft = 3,
        /** Pan right: at scale 1.2, from the left edge to the right edge. */
        MotionPanRight = 4,
        /** Pan up: at scale 1.2, from the bottom edge to the top edge. */
        MotionPanUp = 5,
        /** Pan down: at scale 1.2, from the top edge to the bottom edge. */
        MotionPanDown = 6,
        /** Entrance: opacity 0 → 1, eased. */
        MotionFadeIn = 7,
        /** Entrance: scale 0 → 1 with a 10 % overshoot (back-out easing) and opacity 0 → 1 over the first third. */
        MotionPopIn = 8,
        /** Entrance: from one frame width to the left of its place into place, ease-out. */
        MotionSlideInLeft = 9,
        /** Entrance: from one frame height below its place up into place, ease-out. */
        MotionSlideInBottom = 10,
        /** Entrance: one full turn anticlockwise while scaling 0 → 1. */
        MotionSpinIn = 11,
        /** Loop: heartbeat, scale 1.0 → 1.08 → 1.0 in the first half of each 2 s cycle, still in the second. */
        MotionPulse = 12,
    };

    /** @brief One entry of a numeric table: the code and its stable identifier. */
    struct CodeEntry
    {
        int code;
        QString name;
    };

    /** @brief Every transition, in catalogue order, without TransitionNone. */
    static const QList<CodeEntry> &transitions();
    /** @brief Every filter, colour kind first, without FilterNone. */
    static const QList<CodeEntry> &filters();
    /** @brief Every motion preset, without MotionNone. */
    static const QList<CodeEntry> &motions();
    /**
     * @name Overlay names (`sourceName` of overlay items)
     * Overlays are drawn procedurally over the whole frame, animated from the
     * time since the overlay item started (t seconds). Particles take their
     * places, sizes and phases from a hash of their index, so every frame is
     * reproducible. Sizes are fractions of the frame width W, speeds of the
     * frame height H per second.
     */
    ///@{
    /** 120 white flakes, radius 0.2–0.6 % W, falling at 8–15 % H/s with a sideways sway of ±2 % W. */
    static inline const QString OverlaySnow = QStringLiteral("snow");
    /** 150 thin pale-blue streaks 3 % H long, slanted 15°, falling at 120 % H/s, alpha 0.5. */
    static inline const QString OverlayRain = QStringLiteral("rain");
    /** 24 soft warm discs, radius 3–8 % W, alpha 0.15–0.35, drifting slowly and breathing in size. */
    static inline const QString OverlayBokeh = QStringLiteral("bokeh");
    /** 80 small rectangles in six bright colours, falling at 20–35 % H/s and tumbling (width × |cos|). */
    static inline const QString OverlayConfetti = QStringLiteral("confetti");
    /** 24 pink and red hearts, 3–6 % W, rising from the bottom at 12 % H/s, swaying, fading in the top fifth. */
    static inline const QString OverlayHearts = QStringLiteral("hearts");
    /** 40 four-pointed white and gold stars at fixed places, each twinkling (scale 0 → 1 → 0) on its own 1.5 s cycle. */
    static inline const QString OverlaySparkles = QStringLiteral("sparkles");
    /** 30 translucent circles with a white highlight, 2–7 % W, rising at 10–20 % H/s and wobbling. */
    static inline const QString OverlayBubbles = QStringLiteral("bubbles");
    /** A large orange-red radial glow drifting along the top-left edges, added in screen mode, breathing over 4 s. */
    static inline const QString OverlayLightLeak = QStringLiteral("light_leak");
    /** Old film: 1–3 vertical scratches, dust specks and a ±5 % brightness flicker, redrawn 12 times a second, plus a dark vignette. */
    static inline const QString OverlayOldFilm = QStringLiteral("old_film");
    /** 30 small yellow-green glowing dots wandering on smooth paths and blinking on 2–4 s cycles. */
    static inline const QString OverlayFireflies = QStringLiteral("fireflies");
    ///@}

    /**
     * @name Mask names (`maskImageName` of picture layers)
     * Each names a picture resource ("<name>.png" among the application's
     * images): a white shape on transparency whose alpha is the mask. The
     * square shape fills the layer's frame keeping its proportions, centred,
     * and what overhangs the frame is cut (as the editing box shows it). The
     * empty name means no mask.
     */
    ///@{
    /** A circle (cut at two sides when the frame is not square). */
    static inline const QString MaskCircle = QStringLiteral("mask_circle");
    /** A square with corners rounded by a quarter of its side. */
    static inline const QString MaskRounded = QStringLiteral("mask_rounded");
    /** A heart. */
    static inline const QString MaskHeart = QStringLiteral("mask_heart");
    /** A five-pointed star. */
    static inline const QString MaskStar = QStringLiteral("mask_star");
    /** A regular hexagon with flat top and bottom. */
    static inline const QString MaskHexagon = QStringLiteral("mask_hexagon");
    /** A diamond (a square turned by 45°). */
    static inline const QString MaskDiamond = QStringLiteral("mask_diamond");
    /** A triangle pointing up. */
    static inline const QString MaskTriangle = QStringLiteral("mask_triangle");
    /** A circle whose edge fades out over the outer third of its radius (vignette cut-out). */
    static inline const QString MaskSoftCircle = QStringLiteral("mask_soft_circle");
    /** A cloud of overlapping round puffs. */
    static inline const QString MaskCloud = QStringLiteral("mask_cloud");
    /** A flower of six round petals. */
    static inline const QString MaskFlower = QStringLiteral("mask_flower");
    ///@}

    /**
     * @name Text backgrounds (`textBgImageName` of text templates)
     * Each names a picture resource ("<name>.png" among the application's
     * images) drawn as the text item's picture layer behind its text layers,
     * stretched to that layer's frame. The empty name means no picture.
     */
    ///@{
    /** A dark blue bar with a light accent stripe on its left end, for a name and a role. */
    static inline const QString TextBgLowerThird = QStringLiteral("textbg_lower_third");
    /** A wide red banner with a slightly darker lower edge, for headlines. */
    static inline const QString TextBgBanner = QStringLiteral("textbg_banner");
    /** A gold ribbon with folded, notched ends. */
    static inline const QString TextBgRibbon = QStringLiteral("textbg_ribbon");
    /** A white rounded speech bubble with its tail at the bottom left. */
    static inline const QString TextBgBubble = QStringLiteral("textbg_bubble");
    /** Two black bars at the top and the bottom (cinema letterbox). */
    static inline const QString TextBgLetterbox = QStringLiteral("textbg_letterbox");
    /** A teal price-tag shape with a punched hole on its left. */
    static inline const QString TextBgTag = QStringLiteral("textbg_tag");
    /** A thin white rectangular frame with a translucent dark inside, for quotes. */
    static inline const QString TextBgFrame = QStringLiteral("textbg_frame");
    ///@}

    /** @brief Every overlay name, in catalogue order. */
    static const QStringList &overlays();
    /** @brief Every mask name, in catalogue order. */
    static const QStringList &masks();
    /** @brief Every text background name. */
    static const QStringList &textBackgrounds();

    /** @brief True for a code of transitions() (not TransitionNone). */
    static bool isKnownTransition(int code);
    /** @brief True for a code of filters() (not FilterNone). */
    static bool isKnownFilter(int code);
    /** @brief True for a code at or above FilterFirstShader; says nothing about whether it is known. */
    static bool isShaderFilter(int code) { return code >= FilterFirstShader; }
    /** @brief True for a code of motions() (not MotionNone). */
    static bool isKnownMotion(int code);
    /** @brief True for a name of overlays(); letter case counts. */
    static bool isKnownOverlay(const QString &sourceName);
    /** @brief True for a name of masks(); the empty name (no mask) is not a mask. */
    static bool isKnownMask(const QString &maskImageName);
    /** @brief True for a name of textBackgrounds(). */
    static bool isKnownTextBackground(const QString &imageName);

    /** @brief The identifier of a transition code, empty when unknown. */
    static QString transitionName(int code);
    /** @brief The identifier of a filter code, empty when unknown. */
    static QString filterName(int code);
    /** @brief The identifier of a motion code, empty when unknown. */
    static QString motionName(int code);

    /** @brief How long a motion entrance runs, in seconds (shorter items: their length). */
    static constexpr double kMotionEntranceSeconds = 1.0;
    /** @brief The period of the looping motions, in seconds. */
    static constexpr double kMotionLoopSeconds = 2.0;
};
