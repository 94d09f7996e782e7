#include "Lanes/QMClipLabel.h"

#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Model/QMReTextEntity.h"

#include <QFileInfo>
#include <QStringList>

namespace {

QString titleText(const QMAVRichTextItem &title)
{
    QStringList lines;
    for (const auto &layer : title.textArray()) {
        const QString line = layer ? layer->text().simplified() : QString();
        if (!line.isEmpty())
            lines.append(line);
    }
    if (!lines.isEmpty())
        return lines.join(QLatin1Char(' '));
    // A title with no text yet is named by its template.
    for (const QMReTextEntityPtr &entity : QMPlistHelper::instance().textArray()) {
        if (entity && (entity->storedTitle().compare(title.title(), Qt::CaseInsensitive) == 0
                       || entity->title() == title.title()))
            return entity->title();
    }
    return title.title();
}

} // namespace

QString QMClipLabel::text(const QMAVBaseItem &item)
{
    if (const auto *filter = dynamic_cast<const QMAVFilterItem *>(&item)) {
        for (const QMReFilterEntityPtr &entity : QMPlistHelper::instance().filterArray()) {
            if (entity && entity->filterType() == filter->filterType())
                return entity->title();
        }
        return filter->title();
    }
    if (const auto *overlay = dynamic_cast<const QMAVOverLayerItem *>(&item)) {
        for (const QMReOverLayerEntityPtr &entity : QMPlistHelper::instance().overLayerArray()) {
            if (entity && entity->sourceName() == overlay->sourceName())
                return entity->title();
        }
        return overlay->sourceName();
    }
    if (const auto *title = dynamic_cast<const QMAVRichTextItem *>(&item))
        return titleText(*title);
    return QFileInfo(item.assetPath()).fileName();
}
