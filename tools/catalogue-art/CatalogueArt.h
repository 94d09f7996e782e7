#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>

/**
 * @brief Draws the pictures of the template catalogues: two sample scenes,
 * and on them each filter, transition, overlay, mask, motion and text style
 * of the effect code table, as the compositor is to show it.
 *
 * Everything is drawn in code, deterministically, so running the generator
 * again gives the same files.
 */
class CatalogueArt
{
public:
    CatalogueArt() = delete;

    /** @brief The first sample scene: a lake under a blue sky with hills and a pine. */
    static QImage sceneA(QSize size);
    /** @brief The second sample scene: a city skyline at sunset. */
    static QImage sceneB(QSize size);

    /** @brief @p image with filter @p code applied (an unknown code: unchanged). */
    static QImage applyFilter(const QImage &image, int code);
    /** @brief The frame of transition @p code at progress @p p from @p a to @p b (same size). */
    static QImage transitionFrame(const QImage &a, const QImage &b, int code, double p);
    /** @brief @p image with the overlay @p name drawn over it, @p seconds after the overlay started. */
    static QImage withOverlay(const QImage &image, const QString &name, double seconds);

    /** @brief The outline of mask @p name inside @p bounds (soft circle: its full disc). */
    static QPainterPath maskPath(const QString &name, const QRectF &bounds);
    /** @brief The mask picture: white shape on transparency, @p side pixels square. */
    static QImage maskImage(const QString &name, int side);
    /** @brief @p image cut by the mask @p name fitted to it (empty name: unchanged). */
    static QImage masked(const QImage &image, const QString &name);

    /** @brief The tile of motion preset @p code (0: none) drawn over @p image. */
    static QImage motionTile(const QImage &image, int code);

    /** @brief The background picture @p name of text templates, drawn for a frame of @p size. */
    static QImage textBackground(const QString &name, QSize size);
    /**
     * @brief @p image with a text template drawn over it: its background picture
     * (stretched to the frame) and its text elements, given as catalogue
     * dictionaries, scaled from the 1280-wide preview frame.
     */
    static QImage withText(const QImage &image, const QString &backgroundName, const QVariantList &elements);

    /** @brief @p image scaled smoothly to @p size. */
    static QImage scaled(const QImage &image, QSize size);
};
