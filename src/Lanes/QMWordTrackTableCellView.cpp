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
#include "Timeline/Project/QMClipFactory.h"
#include "Timeline/Project/QMTimelineEdits.h"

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
    const QMAVTrackCode code = trackCodeFromValue(trackType());
    // Only a placeholder of this lane's own code names a template here.
    if (QMLaneRules::placeholderTrackType(path) != trackCodeValue(code))
        return nullptr;
    return QMClipFactory::makeTemplateItem(QMLaneRules::placeholderIndex(path), code);
}

qint64 QMWordTrackTableCellView::templateIndexOf(const QMAVBaseItemPtr &item)
{
    const QMPlistHelper &store = QMPlistHelper::instance();
    if (const auto text = std::dynamic_pointer_cast<QMAVRichTextItem>(item)) {
        const auto &list = store.textArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i) && list.at(i)->title() == text->title())
                return i;
    } else if (const auto overlay = std::dynamic_pointer_cast<QMAVOverLayerItem>(item)) {
        const auto &list = store.overLayerArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i) && list.at(i)->sourceName() == overlay->sourceName())
                return i;
    } else if (const auto filter = std::dynamic_pointer_cast<QMAVFilterItem>(item)) {
        const auto &list = store.filterArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i) && int(list.at(i)->filterType()) == filter->filterType())
                return i;
    }
    return -1;
}

QVariant QMWordTrackTableCellView::copySource(const QMAVBaseItemPtr &item) const
{
    return QVariant::fromValue<qint64>(templateIndexOf(item));
}
