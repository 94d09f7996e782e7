/*
 * Picks a clip's timeline label by testing the item's dynamic type in order: a filter or a title
 * gives its title, an overlay its source name, and anything else the file name of its asset path.
 */
#include "Lanes/QMClipLabel.h"

#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"

#include <QFileInfo>

QString QMClipLabel::text(const QMAVBaseItem &item)
{
    if (const auto *filter = dynamic_cast<const QMAVFilterItem *>(&item))
        return filter->title();
    if (const auto *overlay = dynamic_cast<const QMAVOverLayerItem *>(&item))
        return overlay->sourceName();
    if (const auto *title = dynamic_cast<const QMAVRichTextItem *>(&item))
        return title->title();
    return QFileInfo(item.assetPath()).fileName();
}
