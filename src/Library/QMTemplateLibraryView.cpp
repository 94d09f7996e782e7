#include "Library/QMTemplateLibraryView.h"

#include "Model/QMPlistHelper.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTemplateLibrary, "ovrin.library.templates")

QMTemplateLibraryView::QMTemplateLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}

QMTemplateLibraryView::~QMTemplateLibraryView() = default;

void QMTemplateLibraryView::awakeFromNib()
{
    QMLibraryPaneView::awakeFromNib();
    m_templateCount = storedTemplateCount(trackCode());
}

qint64 QMTemplateLibraryView::storedTemplateCount(qint64 trackCode)
{
    const QMPlistHelper &store = QMPlistHelper::instance();
    switch (trackCode) {
    case QMPlistHelper::TrackCodeText:
        return store.textArray().size();
    case QMPlistHelper::TrackCodeFilter:
        return store.filterArray().size();
    case QMPlistHelper::TrackCodeOverLayer:
        return store.overLayerArray().size();
    case QMPlistHelper::TrackCodeTransition:
        return store.transitionArray().size();
    default:
        return 0;
    }
}

bool QMTemplateLibraryView::addTemplateAtIndex(qint64 index)
{
    if (index < 0 || index >= m_templateCount) {
        qCWarning(lcTemplateLibrary) << "no template" << index << "of kind" << trackCode();
        return false;
    }
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, QVariant::fromValue<quint64>(quint64(trackCode()))},
         {NotificationKeys::resourceIndex, QVariant::fromValue<qint64>(index)}});
    return true;
}
