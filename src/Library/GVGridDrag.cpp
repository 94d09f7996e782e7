/*
 * Builds and runs the drags out of the library grid. addTile appends either one file URL and one
 * picture for a tile or nothing, so urls and images stay in step. run wraps the URLs in mime data,
 * shows composedImage of the pictures and blocks in QDrag::exec while the dragging-out flag is
 * raised. composedImage stacks the pictures diagonally, 6 points apart, on a transparent canvas
 * sized to the largest one.
 */
#include "Library/GVGridDrag.h"

#include "Library/GVGridViewItem.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReAnimationEntity.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Model/QMReTextEntity.h"
#include "Model/QMReTransitionEntity.h"
#include "Utils/AppSettings.h"
#include "Utils/NSImageExtension.h"
#include "Utils/ResourceFolder.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace GVGridDrag {

void addTile(Payload &payload, const GVGridViewItem &tile)
{
    const QSizeF box(kImageSide, kImageSide);
    if (const QMResourceEntityPtr record = tile.resourceModel()) {
        // A record with no file gives neither a URL nor a picture.
        if (record->filePath().isEmpty())
            return;
        payload.urls.append(QUrl::fromLocalFile(record->filePath()));
        // With no cover path or an unreadable cover, the named music image is used; a cover that
        // loads is scaled into the 60-point box.
        QImage cover = record->coverPath().isEmpty() ? QImage() : QImage(record->coverPath());
        payload.images.append(cover.isNull() ? ResourceFolder::imageNamed(QStringLiteral("musicImage"))
                                             : NSImageExtension::adjuectWithNewSize(cover, box));
        return;
    }
    const QMMaterialEntityPtr entity = tile.materialModel();
    if (!entity)
        return;
    // Animations are tested before the other material kinds and carry their preview clip rather
    // than a placeholder.
    if (auto animation = std::dynamic_pointer_cast<QMReAnimationEntity>(entity)) {
        payload.urls.append(QUrl::fromLocalFile(animation->previewPath()));
        // The tile already shows the clip's thumbnail; a drag never waits on the network.
        payload.images.append(NSImageExtension::adjuectWithNewSize(tile.itemImage(), box));
        return;
    }
    // Each remaining material kind maps to a track code; any kind not listed adds nothing.
    QMAVTrackCode code = QMAVTrackCode::None;
    if (std::dynamic_pointer_cast<QMReTextEntity>(entity))
        code = QMAVTrackCode::Text;
    else if (std::dynamic_pointer_cast<QMReFilterEntity>(entity))
        code = QMAVTrackCode::Filter;
    else if (std::dynamic_pointer_cast<QMReOverLayerEntity>(entity))
        code = QMAVTrackCode::Overlay;
    else if (std::dynamic_pointer_cast<QMReTransitionEntity>(entity))
        code = QMAVTrackCode::Transition;
    else
        return;
    // The placeholder's name encodes the code and the resource index, which the word lanes read
    // back from the path to make the template's item.
    const QString name = QMPlistHelper::placeholderFileName(code, entity->resourceIndex());
    payload.urls.append(QUrl::fromLocalFile(AppSettings::pathForSourceThumbDir() + QLatin1Char('/') + name));
    payload.images.append(NSImageExtension::adjuectWithNewSize(ResourceFolder::imageNamed(entity->imageName()), box));
}

void run(QWidget *source, const Payload &payload)
{
    // An empty payload starts no drag and leaves the flag untouched.
    if (payload.urls.isEmpty())
        return;
    AppSettings::setSourceIsDraggingOut(true);
    auto *mime = new QMimeData;
    mime->setUrls(payload.urls);
    auto *drag = new QDrag(source);
    drag->setMimeData(mime);
    const QImage picture = composedImage(payload.images);
    drag->setPixmap(QPixmap::fromImage(picture));
    // The hot spot is the picture's centre, so the pointer holds the middle of the stack.
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    // exec blocks until the drag ends, and copy is the only action offered.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // However the drag ended (dropped, refused, Esc), the flag goes with it.
    AppSettings::setSourceIsDraggingOut(false);
}

QImage composedImage(const QList<QImage> &images)
{
    constexpr int kStep = 6;
    QSize size;
    for (const QImage &image : images) {
        // Device independent sizes are used, so a high-density image counts at its point size, not
        // its pixel size.
        const QSize side = image.deviceIndependentSize().toSize();
        size = size.expandedTo(side);
    }
    if (size.isEmpty())
        size = QSize(int(kImageSide), int(kImageSide));
    // Example: three 60-point images give extra 12 and a 72-point square canvas; they are drawn at
    // offsets 12, 6 and 0, so the first lies lowest right and the last lies on top at the top
    // left.
    const int extra = kStep * int(std::max<qsizetype>(0, images.size() - 1));
    QImage picture(size + QSize(extra, extra), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int offset = extra;
    for (const QImage &image : images) {
        const QSizeF side = image.deviceIndependentSize();
        if (side.isEmpty()) {
            // An image with no size is drawn as a translucent blue square filling the whole box.
            painter.fillRect(QRectF(offset, offset, size.width(), size.height()), QColor(92, 159, 228, 180));
        } else {
            // A smaller image is centred in the common box at the current offset.
            const QPointF origin(offset + (size.width() - side.width()) / 2.0,
                                 offset + (size.height() - side.height()) / 2.0);
            painter.drawImage(QRectF(origin, side), image);
        }
        offset -= kStep;
    }
    return picture;
}

} // namespace GVGridDrag
