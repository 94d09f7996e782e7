#include "Library/QMAnimationLibraryView.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

QMAnimationLibraryView::QMAnimationLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}

void QMAnimationLibraryView::awakeFromNib()
{
    QMLibraryPaneView::awakeFromNib();
    m_animations = QMPlistHelper::instance().animationArray();
}

bool QMAnimationLibraryView::addClipToTrack(const QString &localPath)
{
    if (localPath.isEmpty())
        return false;
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, QVariant::fromValue<QMAVTrackCodeValue>(trackCodeValue(QMAVTrackCode::MainVideo))},
         {NotificationKeys::resourcePath, localPath}});
    return true;
}
