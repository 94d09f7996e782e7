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

qint64 QMTemplateLibraryView::storedTemplateCount(QMAVTrackCode trackCode)
{
    const QMPlistHelper &store = QMPlistHelper::instance();
    switch (trackCode) {
    case QMAVTrackCode::Text:
        return store.textArray().size();
    case QMAVTrackCode::Filter:
        return store.filterArray().size();
    case QMAVTrackCode::Overlay:
        return store.overLayerArray().size();
    case QMAVTrackCode::Transition:
        return store.transitionArray().size();
    default:
        return 0;
    }
}

bool QMTemplateLibraryView::addTemplateAtIndex(qint64 index)
{
    if (index < 0 || index >= m_templateCount) {
        qCWarning(lcTemplateLibrary) << "no template" << index << "of kind" << trackCodeValue(trackCode());
        return false;
    }
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, QVariant::fromValue<QMAVTrackCodeValue>(trackCodeValue(trackCode()))},
         {NotificationKeys::resourceIndex, QVariant::fromValue<qint64>(index)}});
    return true;
}
