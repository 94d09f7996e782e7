#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantList>

/**
 * @brief Draws the pictures of the template catalogues with the engine.
 *
 * Two sample scenes are drawn in code. Every look on them is a picture the
 * compositor (QMAVCompositor) makes: the scenes become photos of a small
 * composition in the shared builder, the look's own item is added (a filter,
 * a transition across a cut, an overlay, a masked or moving picture layer, a
 * title made from the catalogue's dictionaries) and the frame is composed.
 * Mask pictures and title backgrounds are the engine's own drawings
 * (QMAVShapeImages), so the resources the engine reads are what it draws.
 *
 * While a look is composed the builder holds only that look (it is cleared
 * before and after) and shapes are drawn in code rather than read from the
 * application's images, so the result does not depend on the pictures being
 * written. Everything is deterministic: running the generator again gives the
 * same files. Main thread, with a QGuiApplication.
 */
class CatalogueArt
{
public:
    CatalogueArt() = delete;

    /** @brief Pictures are composed at this size (16:9), then scaled to their files. */
    static constexpr QSize kWorkSize{640, 360};
    /** @brief Mask and motion choice tiles are composed at this size (4:3), then scaled. */
    static constexpr QSize kChoiceWorkSize{384, 288};
    /** @brief When a filter frame is taken (it seeds the film grain). */
    static constexpr double kFilterSeconds = 1.0;
    /** @brief How long after an overlay began its frame is taken. */
    static constexpr double kOverlaySeconds = 1.3;
    /** @brief When a title's frame is taken: entrances are over, a pulse is at rest. */
    static constexpr double kTitleSeconds = 2.0;

    /** @brief The first sample scene: a lake under a blue sky with hills and a pine. */
    static QImage sceneA(QSize size);
    /** @brief The second sample scene: a city skyline at sunset. */
    static QImage sceneB(QSize size);

    /** @brief The progress at which the tile of transition @p code shows it (0.5 for an unknown code). */
    static double transitionProgress(int code);
    /** @brief True for the overlays shown on the dusk scene (they glow), false for those on the day scene. */
    static bool overlayWantsDusk(const QString &name);

    /** @brief The compositor's picture (kWorkSize) of @p scene as a photo under filter @p code. */
    static QImage filterLook(const QImage &scene, int code);
    /** @brief The compositor's picture of photos @p a then @p b at progress @p progress of transition @p code. */
    static QImage transitionLook(const QImage &a, const QImage &b, int code, double progress);
    /** @brief The compositor's picture of @p scene with overlay @p name, kOverlaySeconds after it began. */
    static QImage overlayLook(const QImage &scene, const QString &name);
    /**
     * @brief The picture layer @p scene cut by mask @p name, filling a square
     * composition of @p side pixels: premultiplied, transparent outside the mask
     * (composed over black and over white, the coverage told from the two).
     */
    static QImage maskLook(const QImage &scene, const QString &name, int side);
    /**
     * @brief The choice tile of motion @p code (0: none), kChoiceWorkSize: @p scene
     * as a dimmed photo with itself as a picture layer in the middle playing the
     * motion, composed at a few moments and laid over each other (later ones
     * stronger), with a white cue of the direction.
     */
    static QImage motionLook(const QImage &scene, int code);
    /**
     * @brief The compositor's picture of @p scene with a title made from the
     * catalogue's text elements @p elements and background @p backgroundName,
     * kTitleSeconds into the title.
     */
    static QImage titleLook(const QImage &scene, const QString &backgroundName, const QVariantList &elements);

    /** @brief The engine's drawing of mask @p name, @p side pixels square (white on transparency). */
    static QImage maskPicture(const QString &name, int side);
    /** @brief The engine's drawing of title background @p name for a frame of @p size. */
    static QImage textBackground(const QString &name, QSize size);

    /** @brief @p image scaled smoothly to @p size. */
    static QImage scaled(const QImage &image, QSize size);
};
