/*
 * Text templates preview by playing their preview path instead of their image name, with autoplay
 * on.
 */
#include "Library/QMTextLibraryView.h"

#include "Engine/AVEditor/QMAVVideoPlayer.h"

QMTextLibraryView::QMTextLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}

bool QMTextLibraryView::previewTemplate(const QMMaterialEntityPtr &entity, bool)
{
    return entity && QMAVVideoPlayer::sharedInstance().playWithImageName_autoPlay(entity->previewPath(), true);
}
