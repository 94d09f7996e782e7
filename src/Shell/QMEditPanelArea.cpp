#include "Shell/QMEditPanelArea.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Panels/QMAudioEditView.h"
#include "Panels/QMCutEditView.h"
#include "Panels/QMEditPanelRules.h"
#include "Panels/QMGaussEditView.h"
#include "Panels/QMImageEditView.h"
#include "Panels/QMVideoEditView.h"
#include "Panels/QMWordEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"

#include <QEvent>
#include <QHash>

namespace {

QHash<int, QMEditPanelArea::Loader> &loaders()
{
    static QHash<int, QMEditPanelArea::Loader> installed;
    return installed;
}

// Each panel is made anew for every edit and bound once; the area pins it
// over the library area and shows it.
template <typename View>
QMEditPanelArea::Loader panelLoader()
{
    return [](QWidget *host, const QMAVBaseItemPtr &item) -> QWidget * {
        auto *panel = loadForNib<View>(host);
        panel->setGeometry(host->rect());
        panel->setBaseItem(item);
        return panel;
    };
}

} // namespace

QMEditPanelArea::QMEditPanelArea(QWidget *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    host->installEventFilter(this);
    observe();
}

QMEditPanelArea::~QMEditPanelArea() = default;

void QMEditPanelArea::observe()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::KNotificationEditFile, [this](const Notification &notification) {
        editTrack(QMAVBaseItem::fromVariant(notification.object));
    });
    center.addObserver(this, NotificationNames::KNtificationCutItemSelected, [this](const Notification &notification) {
        cutEditTrack(QMAVBaseItem::fromVariant(notification.object));
    });
    center.addObserver(this, NotificationNames::KNotificationEditGuassFile, [this](const Notification &notification) {
        guassFileEdit(QMAVBaseItem::fromVariant(notification.object));
    });
    center.addObserver(this, NotificationNames::NtificationCancelItemSelected,
                       [this](const Notification &notification) { trackItemCancelSelected(notification.object); });
    center.addObserver(this, NotificationNames::KNotificationEndEdit, [this](const Notification &) { clearSubView(); });
    // A clip deleted while its panel is open ends its edit, as a deselection
    // does: after a delete command, and after any other edit that took it away.
    center.addObserver(this, NotificationNames::NtificationDeleteItemSelected,
                       [this](const Notification &) { endEditOfLeftClip(); });
    connect(&QMTrackManager::trackManager().edits(), &QMTimelineEdits::edited, this, [this] { endEditOfLeftClip(); });
}

QMEditPanelArea::Panel QMEditPanelArea::panelForItem(const QMAVBaseItemPtr &item)
{
    switch (QMEditPanelRules::controlsFor(item.get()).panel) {
    case QMEditPanelRules::Panel::Video:
        return Panel::Video;
    case QMEditPanelRules::Panel::Image:
        return Panel::Image;
    case QMEditPanelRules::Panel::Audio:
        return Panel::Audio;
    case QMEditPanelRules::Panel::Text:
        return Panel::Text;
    case QMEditPanelRules::Panel::None:
        break;
    }
    return Panel::None;
}

void QMEditPanelArea::setLoader(Panel kind, Loader loader)
{
    if (loader)
        loaders().insert(int(kind), std::move(loader));
    else
        loaders().remove(int(kind));
}

void QMEditPanelArea::installLoaders()
{
    setLoader(Panel::Video, panelLoader<QMVideoEditView>());
    setLoader(Panel::Image, panelLoader<QMImageEditView>());
    setLoader(Panel::Audio, panelLoader<QMAudioEditView>());
    setLoader(Panel::Text, panelLoader<QMWordEditView>());
    setLoader(Panel::Cut, panelLoader<QMCutEditView>());
    setLoader(Panel::Gauss, panelLoader<QMGaussEditView>());
}

bool QMEditPanelArea::openPanel(Panel kind, const QMAVBaseItemPtr &item)
{
    const Loader loader = loaders().value(int(kind));
    if (!loader || !m_host)
        return false;
    QWidget *panel = loader(m_host, item);
    if (!panel)
        return false;
    // Over the side bar and the libraries, edge to edge.
    panel->setParent(m_host);
    panel->setGeometry(m_host->rect());
    panel->show();
    panel->raise();
    m_panel = panel;
    m_kind = kind;
    return true;
}

void QMEditPanelArea::editTrack(const QMAVBaseItemPtr &item)
{
    if (item && item == m_editItem && editPanelKind() == panelForItem(item))
        return; // its panel is open already
    clearSubView();
    const Panel kind = panelForItem(item);
    if (kind != Panel::None && openPanel(kind, item))
        m_editItem = item;
}

void QMEditPanelArea::cutEditTrack(const QMAVBaseItemPtr &item)
{
    // The panel opens on the clip the command names, when it lies on the main track.
    const QMTrackModelPtr track = item ? QMTrackManager::trackManager().edits().trackOf(item) : nullptr;
    if (track && track->trackType() == 1)
        openSingleItemPanel(Panel::Cut, item);
}

void QMEditPanelArea::guassFileEdit(const QMAVBaseItemPtr &item)
{
    if (std::dynamic_pointer_cast<QMAVMainItem>(item))
        openSingleItemPanel(Panel::Gauss, item);
}

void QMEditPanelArea::openSingleItemPanel(Panel kind, const QMAVBaseItemPtr &item)
{
    if (!loaders().contains(int(kind)))
        return;
    // The old panel goes first: removing a crop or blur panel ends the
    // engine's single-item edit, which must not end the new one.
    clearSubView();
    if (std::dynamic_pointer_cast<QMAVMainItem>(item))
        QMAVBuilder::sharedInstance().beginEditMainItem(item);
    if (openPanel(kind, item))
        m_editItem = item;
    else
        QMAVBuilder::sharedInstance().endEdit();
}

void QMEditPanelArea::endEditOfLeftClip()
{
    const QMAVBaseItemPtr edited = m_editItem;
    if (edited && !QMTrackManager::trackManager().edits().trackOf(edited))
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEndEdit,
                                                                 QMAVBaseItem::toVariant(edited));
}

QMCutEditView *QMEditPanelArea::cutEditView() const
{
    return editPanelKind() == Panel::Cut ? qobject_cast<QMCutEditView *>(m_panel.data()) : nullptr;
}

QMGaussEditView *QMEditPanelArea::gaussEditView() const
{
    return editPanelKind() == Panel::Gauss ? qobject_cast<QMGaussEditView *>(m_panel.data()) : nullptr;
}

void QMEditPanelArea::trackItemCancelSelected(const QVariant &object)
{
    if (!object.isValid() || object.isNull())
        m_editItem.reset();
}

void QMEditPanelArea::clearSubView()
{
    m_editItem.reset();
    if (QWidget *panel = m_panel) {
        m_panel = nullptr;
        m_kind = Panel::None;
        // Its own take-down first; deleted later, since this may run inside one of its handlers.
        if (auto *editView = qobject_cast<QMBasicEditView *>(panel))
            editView->removeView();
        panel->hide();
        panel->setParent(nullptr);
        panel->deleteLater();
    }
}

bool QMEditPanelArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_panel)
        m_panel->setGeometry(m_host->rect());
    return QObject::eventFilter(watched, event);
}
