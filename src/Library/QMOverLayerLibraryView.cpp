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
    // The double click shows the wide picture of the overlay, the menu its thumbnail.
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    if (fromDoubleClick && player.playWithImageName_autoPlay(QStringLiteral("169") + entity->imageName(), true))
        return true;
    return player.playWithImageName_autoPlay(entity->imageName(), true);
}
