/*
 * Makes the clip cards and the dropped items of a text, filter or overlay lane. Each clip gets a
 * watermark card tagged with the lane's track type. A drop is taken only for a placeholder file
 * whose type matches the lane's code, and it becomes the template item at that placeholder's
 * index.
 */
#include "Lanes/QMWordTrackTableCellView.h"

#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Model/QMReTextEntity.h"
#include "Project/QMClipFactory.h"
#include "Project/QMTimelineEdits.h"

QMWordTrackTableCellView::QMWordTrackTableCellView(QWidget *parent)
    : QMFreeTrackTableCellView(parent)
{
}

QMBasicTrackView *QMWordTrackTableCellView::makeClipView(const QMAVBaseItemPtr &item)
{
    auto *view = loadForNib<QMWatermarkTrackView>(this);
    view->setTrackType(trackType());
    giveItem(view, item);
    return view;
}

QMAVBaseItemPtr QMWordTrackTableCellView::makeDroppedItem(const QString &path)
{
    // The lane's type is turned into a code once; the same code serves for the check and for the
    // kind of the item made.
    const QMAVTrackCode code = trackCodeFromValue(trackType());
    // Only a placeholder of this lane's own code names a template here.
    if (QMLaneRules::placeholderTrackType(path) != trackCodeValue(code))
        return nullptr;
    return QMClipFactory::makeTemplateItem(QMLaneRules::placeholderIndex(path), code);
}

qint64 QMWordTrackTableCellView::templateIndexOf(const QMAVBaseItemPtr &item)
{
    return QMPlistHelper::instance().templateIndexOfItem(item);
}

QVariant QMWordTrackTableCellView::copySource(const QMAVBaseItemPtr &item) const
{
    // Copy carries only the template index, boxed as a qint64, and not the item itself.
    return QVariant::fromValue<qint64>(templateIndexOf(item));
}
