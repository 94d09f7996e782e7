#include "Library/QMAnimationLibraryView.h"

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
        {{NotificationKeys::resourceType, QVariant::fromValue<quint64>(1)},
         {NotificationKeys::resourcePath, localPath}});
    return true;
}
