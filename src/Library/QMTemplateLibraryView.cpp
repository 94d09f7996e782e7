/*
 * Shows the template store's list for the view's kind as a grid of tiles and routes tile clicks,
 * double clicks and the context menu to addTemplateAtIndex or previewTemplate. awakeFromNib copies
 * the store's list into m_dataArray and fixes m_templateCount, then installs the grid with this
 * view as both data source and delegate. Adding posts the add notification; previewing goes
 * through the virtual previewTemplate, which the kinds override. Every block handed to the grid or
 * menu holds a QPointer, so it does nothing once the view is gone. A language change only reloads
 * the grid and does not read the store again.
 */
#include "Library/QMTemplateLibraryView.h"

#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Model/QMPlistHelper.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTemplateLibrary, "ovrin.library.templates")

namespace {
const QColor kTemplateMenuHover(92, 159, 228);
} // namespace

QMTemplateLibraryView::QMTemplateLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}

QMTemplateLibraryView::~QMTemplateLibraryView() = default;

void QMTemplateLibraryView::awakeFromNib()
{
    QMLibraryPaneView::awakeFromNib();
    // The list is read before initGrid so the grid's first reloadData already sees it.
    // m_templateCount is set only here, and addTemplateAtIndex checks indexes against it rather
    // than against the store's current contents.
    m_dataArray = storedTemplates(trackCode());
    m_templateCount = m_dataArray.size();
    initGrid();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) {
                                                        // The reload makes the tiles fetch their titles
                                                        // again through the data source.
                                                        if (gridView())
                                                            gridView()->reloadData();
                                                    });
}

void QMTemplateLibraryView::initGrid()
{
    GVGridView *grid = installTileGrid(this, this, QSizeF(110, 110), libraryTileLooks(true));
    // The popup block may be called after the view is destroyed; the guard makes it return no menu
    // then.
    QPointer<QMTemplateLibraryView> self(this);
    grid->setPopupBlock([self]() -> QMMenu * { return self ? self->makeContextMenu() : nullptr; });
    grid->reloadData();
}

qint64 QMTemplateLibraryView::storedTemplateCount(QMAVTrackCode trackCode)
{
    return storedTemplates(trackCode).size();
}

QList<QMMaterialEntityPtr> QMTemplateLibraryView::storedTemplates(QMAVTrackCode trackCode)
{
    const QMPlistHelper &store = QMPlistHelper::instance();
    QList<QMMaterialEntityPtr> list;
    // The auto parameter lets the one lambda take each of the store's arrays, whatever its element
    // type, as long as the elements convert to QMMaterialEntityPtr.
    auto append = [&list](const auto &entities) {
        for (const auto &entity : entities)
            list.append(entity);
    };
    switch (trackCode) {
    case QMAVTrackCode::Text:
        append(store.textArray());
        break;
    case QMAVTrackCode::Filter:
        append(store.filterArray());
        break;
    case QMAVTrackCode::Overlay:
        append(store.overLayerArray());
        break;
    case QMAVTrackCode::Transition:
        append(store.transitionArray());
        break;
    // Codes other than the four template codes give an empty list, so storedTemplateCount returns
    // 0 for them.
    default:
        break;
    }
    return list;
}

bool QMTemplateLibraryView::addTemplateAtIndex(qint64 index)
{
    // For example, with 12 templates, index 12 or -1 logs a warning and returns false, and nothing
    // is posted.
    if (index < 0 || index >= m_templateCount) {
        qCWarning(lcTemplateLibrary) << "no template" << index << "of kind" << trackCodeValue(trackCode());
        return false;
    }
    // The code is sent as its value type, and the index is the template's position in the store's
    // list of that code.
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, QVariant::fromValue<QMAVTrackCodeValue>(trackCodeValue(trackCode()))},
         {NotificationKeys::resourceIndex, QVariant::fromValue<qint64>(index)}});
    return true;
}

QMMaterialEntityPtr QMTemplateLibraryView::firstSelectedTemplate() const
{
    if (!gridView())
        return nullptr;
    // Takes the first selected item that is a GVGridViewItem with a model; other items are passed
    // over, and null is returned when none qualifies.
    for (GVGridViewItemBase *base : gridView()->selectedItems()) {
        auto *tile = qobject_cast<GVGridViewItem *>(base);
        if (tile && tile->materialModel())
            return tile->materialModel();
    }
    return nullptr;
}

void QMTemplateLibraryView::onAddToTrack()
{
    if (const QMMaterialEntityPtr entity = firstSelectedTemplate())
        addTemplateAtIndex(entity->resourceIndex());
}

void QMTemplateLibraryView::onReview()
{
    if (const QMMaterialEntityPtr entity = firstSelectedTemplate())
        previewTemplate(entity, false);
}

bool QMTemplateLibraryView::previewTemplate(const QMMaterialEntityPtr &entity, bool)
{
    if (!entity)
        return false;
    // The base preview ignores where the request came from: it always plays by image name, with
    // autoplay on.
    return QMAVVideoPlayer::sharedInstance().playWithImageName_autoPlay(entity->imageName(), true);
}

QMMenu *QMTemplateLibraryView::makeContextMenu()
{
    QMMenu *menu = QMMenu::NewMenu(this);
    menu->setRowHeight(40);
    menu->setRadius(6);
    QFont font;
    font.setPixelSize(12);
    menu->setItemFont(font);
    menu->setBackgroundColor(Qt::white);
    QPointer<QMTemplateLibraryView> self(this);
    // Both items hold only a QPointer to the view, so a menu that outlives the view does nothing
    // when clicked.
    QMMenuItem *add = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
        AppSettings::GetAppLang(QStringLiteral("add_to_track")), Qt::black, Qt::black,
        QStringLiteral("rightAddToTrack"), kTemplateMenuHover, [self](QMMenuItem *) {
            if (self)
                self->onAddToTrack();
        });
    // Tags 0 and 1 tell the two items apart.
    add->setTag(0);
    menu->addItem(add);
    QMMenuItem *review = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
        AppSettings::GetAppLang(QStringLiteral("preview")), Qt::black, Qt::black, QStringLiteral("rightReview"),
        kTemplateMenuHover, [self](QMMenuItem *) {
            if (self)
                self->onReview();
        });
    review->setTag(1);
    menu->addItem(review);
    return menu;
}

qint64 QMTemplateLibraryView::gridView_numberOfItemsInSection(GVGridView *, qint64)
{
    return m_dataArray.size();
}

GVGridViewItem *QMTemplateLibraryView::gridView_itemAtIndex_inSection(GVGridView *grid, qint64 index, qint64)
{
    // An index outside the list returns no tile instead of reading past the list.
    if (index < 0 || index >= m_dataArray.size())
        return nullptr;
    GVGridViewItem *item = reusableTile(grid);
    const QMMaterialEntityPtr entity = m_dataArray.at(index);
    item->setModel(entity);
    item->setToolTip(entity->title());
    item->setItemTitle(entity->title());
    item->setItemImage(ResourceFolder::imageNamed(entity->imageName()));
    item->setSelectable(true);
    item->setNeedDownLoad(true);
    item->setHoverImageName(QStringLiteral("addIcons"));
    // An empty name clears any corner image the reused tile may still carry from an earlier
    // template.
    item->setRightCornerImageName(QString());
    QPointer<QMTemplateLibraryView> self(this);
    // The index is copied into the click block when the tile is built, so a click adds that store
    // index even if the tile is later read again.
    const qint64 templateIndex = entity->resourceIndex();
    item->setClickBlock([self, templateIndex] {
        if (self)
            self->addTemplateAtIndex(templateIndex);
    });
    return item;
}

void QMTemplateLibraryView::gridView_didDoubleClickItemAtIndex_inSection(GVGridView *, qint64 index, qint64)
{
    // Each report is logged only when the kind's logLines includes its flag; the base returns 0,
    // so it logs nothing.
    if (logLines() & LogDoubleClick)
        qCInfo(lcTemplateLibrary).noquote() << QStringLiteral("didDoubleClickItemAtIndex: %1").arg(index);
    // The double click passes true, so an override can tell it apart from the menu's preview,
    // which passes false.
    if (index >= 0 && index < m_dataArray.size())
        previewTemplate(m_dataArray.at(index), true);
}

void QMTemplateLibraryView::gridView_didActivateContextMenuWithIndexes_inSection(GVGridView *,
                                                                                 const QList<qint64> &indexes, qint64)
{
    if (!(logLines() & LogContextMenu))
        return;
    // A sorted copy makes the log list indexes in ascending order whatever the selection order;
    // for example, {5, 2, 9} logs "(2, 5, 9)".
    QList<qint64> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    QStringList shown;
    for (qint64 index : sorted)
        shown.append(QString::number(index));
    qCInfo(lcTemplateLibrary).noquote()
        << QStringLiteral("rightMouseButtonClickedOnItemAtIndex: (%1)").arg(shown.join(QStringLiteral(", ")));
}

void QMTemplateLibraryView::gridView_didSelectItemAtIndex_inSection(GVGridView *, qint64 index, qint64)
{
    if (logLines() & LogSelect)
        qCInfo(lcTemplateLibrary).noquote() << QStringLiteral("didSelectItemAtIndex: %1").arg(index);
}

void QMTemplateLibraryView::gridView_didDeselectItemAtIndex_inSection(GVGridView *, qint64 index, qint64)
{
    if (logLines() & LogDeselect)
        qCInfo(lcTemplateLibrary).noquote() << QStringLiteral("didDeselectItemAtIndex: %1").arg(index);
}
