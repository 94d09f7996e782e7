/*
 * Transition templates preview by playing their transition type as an int; an entity that is not a
 * QMReTransitionEntity previews nothing and returns false.
 */
#include "Library/QMTransitionLibraryView.h"

#include "Engine/AVEditor/QMAVVideoPlayer.h"

QMTransitionLibraryView::QMTransitionLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}

bool QMTransitionLibraryView::previewTemplate(const QMMaterialEntityPtr &entity, bool)
{
    auto transition = std::dynamic_pointer_cast<QMReTransitionEntity>(entity);
    return transition
           && QMAVVideoPlayer::sharedInstance().playWithTransitionType_autoPlay(int(transition->transitionType()), true);
}
