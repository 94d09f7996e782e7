/*
 * Shows at most one edit panel over a host widget and keeps it in step with the timeline's edit
 * session. The edit requests only ask the session to begin an edit; the session's editChanged then
 * runs followEdit. followEdit picks the panel kind and keeps the open panel when it already shows
 * that kind and clip; otherwise it removes that panel and opens one through the loader installed
 * for the kind. An edit whose panel cannot open is ended at once. The loaders sit in one static
 * table shared by every area.
 */
#include "Shell/QMEditPanelArea.h"

#include "Panels/QMAudioEditView.h"
#include "Panels/QMCutEditView.h"
#include "Panels/QMEditPanelRules.h"
#include "Panels/QMGaussEditView.h"
#include "Panels/QMImageEditView.h"
#include "Panels/QMVideoEditView.h"
#include "Panels/QMWordEditView.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"

#include <QEvent>
#include <QHash>

namespace {

QHash<int, QMEditPanelArea::Loader> &loaders()
{
    // Keyed by the panel kind as an int: one table for the whole program, filled by installLoaders
    // or setLoader.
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
        // Sized to the host here as well; openPanel sets the parent and geometry again after the
        // loader returns.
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
    // The host's resize events are watched so the open panel stays edge to edge.
    host->installEventFilter(this);
    connect(&QMTrackManager::trackManager().commands(), &QMTimelineCommands::editChanged, this,
            [this] { followEdit(); });
}

QMEditPanelArea::~QMEditPanelArea() = default;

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
    // An empty loader removes the entry, so openPanel then refuses that kind.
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
    // No panel opens when there is no loader, or when the host is gone and the QPointer is null.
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
    QMTrackManager::trackManager().commands().beginEdit(item, QMTimelineCommands::EditPanel::Settings);
}

void QMEditPanelArea::cutEditTrack(const QMAVBaseItemPtr &item)
{
    QMTrackManager::trackManager().commands().beginEdit(item, QMTimelineCommands::EditPanel::Crop);
}

void QMEditPanelArea::guassFileEdit(const QMAVBaseItemPtr &item)
{
    QMTrackManager::trackManager().commands().beginEdit(item, QMTimelineCommands::EditPanel::Blur);
}

QMAVBaseItemPtr QMEditPanelArea::editItem() const
{
    return QMTrackManager::trackManager().commands().editedItem();
}

void QMEditPanelArea::followEdit()
{
    QMTimelineCommands &session = QMTrackManager::trackManager().commands();
    const QMAVBaseItemPtr item = session.editedItem();
    Panel kind = Panel::None;
    switch (session.editPanel()) {
    case QMTimelineCommands::EditPanel::None:
        break;
    case QMTimelineCommands::EditPanel::Settings:
        kind = panelForItem(item);
        break;
    case QMTimelineCommands::EditPanel::Crop:
        kind = Panel::Cut;
        break;
    case QMTimelineCommands::EditPanel::Blur:
        kind = Panel::Gauss;
        break;
    }
    // The panel shown already is the one asked for: it stays as it is.
    auto *open = qobject_cast<QMBasicEditView *>(m_panel.data());
    // Same kind and same clip: the open panel is kept, so a repeated editChanged does not rebuild
    // it.
    if (open && kind == m_kind && open->baseItem() == item)
        return;
    removePanel();
    // The edit is ended when there is a clip but no panel for it: a Settings edit of a clip that
    // panelForItem maps to None, or a kind with no loader. With no clip, the panel is only
    // removed.
    if (item && !(kind != Panel::None && openPanel(kind, item)))
        session.endEdit(item);
}

QMCutEditView *QMEditPanelArea::cutEditView() const
{
    return editPanelKind() == Panel::Cut ? qobject_cast<QMCutEditView *>(m_panel.data()) : nullptr;
}

QMGaussEditView *QMEditPanelArea::gaussEditView() const
{
    return editPanelKind() == Panel::Gauss ? qobject_cast<QMGaussEditView *>(m_panel.data()) : nullptr;
}

void QMEditPanelArea::removePanel()
{
    // The members are cleared before the panel's own take-down runs, so anything it triggers
    // already sees no open panel.
    if (QWidget *panel = m_panel) {
        m_panel = nullptr;
        m_kind = Panel::None;
        // Its own take-down first; deleted later, since this may run inside one of its handlers.
        if (auto *editView = qobject_cast<QMBasicEditView *>(panel))
            editView->removeView();
        panel->hide();
        // Detached from the host so it no longer covers it while it waits for deletion.
        panel->setParent(nullptr);
        panel->deleteLater();
    }
}

bool QMEditPanelArea::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed; the host still handles its own resize.
    if (watched == m_host && event->type() == QEvent::Resize && m_panel)
        m_panel->setGeometry(m_host->rect());
    return QObject::eventFilter(watched, event);
}
