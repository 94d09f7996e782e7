/*
 * Previews a filter template in the shared player. It picks a GL filter or an image by the
 * filter's type.
 */
#include "Library/QMFilterLibraryView.h"

#include "Engine/AVEditor/QMAVVideoPlayer.h"

QMFilterLibraryView::QMFilterLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}

bool QMFilterLibraryView::previewTemplate(const QMMaterialEntityPtr &entity, bool)
{
    // Any entity that is not a filter returns false without touching the player.
    auto filter = std::dynamic_pointer_cast<QMReFilterEntity>(entity);
    if (!filter)
        return false;
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    // Types above 99 go to the GL path. For example, type 100 plays as GL filter 100, while type
    // 99 plays the filter's image.
    if (filter->filterType() > 99)
        return player.playWithGLFilterType_autoPlay(int(filter->filterType()), true);
    return player.playWithImageName_autoPlay(filter->imageName(), true);
}
