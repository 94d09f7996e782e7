#pragma once

#include <QImage>
#include <QList>
#include <QUrl>

class GVGridViewItem;
class QWidget;

/**
 * @brief What tiles carry out of the grid in a drag: a file per tile and its picture, and the
 * one stacked picture the drag shows.
 *
 * A library record carries its file and cover; an animation its preview clip and the picture
 * the tile shows; a text, filter, overlay or transition the placeholder file the timeline reads
 * as that kind, and its image. The grid only chooses which tiles go.
 */
namespace GVGridDrag {

constexpr double kImageSide = 60;

struct Payload
{
    QList<QUrl> urls;
    QList<QImage> images;
};

/** @brief Appends what @p tile carries; a tile with no file to give adds nothing. */
void addTile(Payload &payload, const GVGridViewItem &tile);

/**
 * @brief Runs the drag of @p payload's files from @p source, showing the composed picture; the
 * "source is dragging out" flag is set for its length, however it ends. Nothing to carry, no drag.
 */
void run(QWidget *source, const Payload &payload);

/** @brief The one drag picture of @p images, stacked around their common centre. */
QImage composedImage(const QList<QImage> &images);

} // namespace GVGridDrag
