#include "Library/QMOverLayerLibraryView.h"

#include "Engine/AVEditor/QMAVVideoPlayer.h"

QMOverLayerLibraryView::QMOverLayerLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}

bool QMOverLayerLibraryView::previewTemplate(const QMMaterialEntityPtr &entity, bool fromDoubleClick)
{
    if (!entity)
        return false;
    // The double click shows the wide picture of the overlay ("169" + its name), the menu its thumbnail.
    const QString name = fromDoubleClick ? QStringLiteral("169") + entity->imageName() : entity->imageName();
    return QMAVVideoPlayer::sharedInstance().playWithImageName_autoPlay(name, true);
}
