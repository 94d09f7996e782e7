/*
 * Keeps the entity list and a parallel list of weak tile pointers. Tiles are created only when the
 * list outgrows them, and surplus tiles are hidden for reuse. Tiles are then placed in as many
 * columns as the scroll area's width fits. A tile press goes through pressed: every mark is
 * cleared, the owner's callback runs, the pressed entity is marked and the grid is rebound, so
 * each tile redraws its mark.
 */
#include "Panels/QMMotionEditView.h"

#include "Widgets/QMNibView.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMReMaskEntity.h"
#include "Panels/QMMotionCollectionViewItem.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

QMMotionEditView::QMMotionEditView(QWidget *parent)
    : QMColorView(parent)
{
    setColor(QColor(24, 24, 24));
}

QMMotionEditView::~QMMotionEditView() = default;

void QMMotionEditView::buildInterface()
{
    QMColorView::buildInterface();
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, because layoutTiles sizes the content widget to the grid itself.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: rgb(24, 24, 24); }"
        "QScrollBar:vertical { background: rgb(24, 24, 24); width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgb(80, 80, 81); min-height: 20px; border-radius: 2px;"
        " margin: 0 2px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    m_collectionView = new QWidget;
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_scrollView->setWidget(m_collectionView);
}

int QMMotionEditView::columnsForWidth(int width)
{
    // A width W fits n tiles when n × 87 − 7 ≤ W, which gives (W + 7) / 87. For example, 260 gives
    // 267 / 87 = 3 columns (254 points used). The result is at least 1 even for tiny or negative
    // widths.
    return std::max(1, (width + kItemSpacing) / (QMMotionCollectionViewItem::kWidth + kItemSpacing));
}

QPoint QMMotionEditView::tileOrigin(int index, int columns)
{
    // Guarded so a zero count cannot divide. With 3 columns, index 4 sits at column 1, row 1,
    // which is (87, 110).
    columns = std::max(1, columns);
    return QPoint((index % columns) * (QMMotionCollectionViewItem::kWidth + kItemSpacing),
                  (index / columns) * (QMMotionCollectionViewItem::kHeight + kLineSpacing));
}

void QMMotionEditView::setEditList(const QList<QMEditBasicEntityPtr> &list)
{
    m_editList = list;
    reloadData();
}

void QMMotionEditView::reloadCheck()
{
    for (const QMEditBasicEntityPtr &entity : std::as_const(m_editList)) {
        if (entity)
            entity->setSelected(false);
    }
}

void QMMotionEditView::markChosen(const std::function<bool(const QMEditBasicEntity &entity)> &isChosen)
{
    for (const QMEditBasicEntityPtr &entity : std::as_const(m_editList)) {
        if (entity)
            entity->setSelected(isChosen && isChosen(*entity));
    }
    reloadData();
}

void QMMotionEditView::markMotion(int motionType)
{
    markChosen([motionType](const QMEditBasicEntity &entity) {
        const auto *motion = dynamic_cast<const QMImageMotionEntity *>(&entity);
        // Entities of any other kind are never chosen.
        return motion && int(motion->motionType()) == motionType;
    });
}

void QMMotionEditView::markMask(const QString &sourceName)
{
    // Captured by reference, because markChosen uses the predicate only within its own call.
    markChosen([&sourceName](const QMEditBasicEntity &entity) {
        const auto *mask = dynamic_cast<const QMReMaskEntity *>(&entity);
        return mask && mask->sourceName() == sourceName;
    });
}

QMMotionCollectionViewItem *QMMotionEditView::itemAt(int index) const
{
    // Tiles past the list are hidden spares, so the list size bounds the index as well as the tile
    // count.
    if (index < 0 || index >= m_editList.size() || index >= m_tiles.size())
        return nullptr;
    return m_tiles.at(index);
}

void QMMotionEditView::reloadData()
{
    if (!m_collectionView)
        return;
    // Weak, because a tile's callback may outlive the chooser, and a press then does nothing.
    const QPointer<QMMotionEditView> chooser(this);
    for (int i = 0; i < m_editList.size(); ++i) {
        // A slot whose tile was destroyed (a null QPointer) gets a fresh tile in place, which
        // keeps tile i aligned with entry i.
        if (i >= m_tiles.size() || !m_tiles.at(i)) {
            auto *tile = loadForNib<QMMotionCollectionViewItem>(m_collectionView);
            if (i < m_tiles.size())
                m_tiles[i] = tile;
            else
                m_tiles.append(tile);
        }
        QMMotionCollectionViewItem *tile = m_tiles.at(i);
        tile->setCheckBlcok([chooser](const QMEditBasicEntityPtr &entity) {
            if (chooser)
                chooser->pressed(entity);
        });
        tile->setRepresentedObject(m_editList.at(i));
        tile->show();
    }
    // Surplus tiles from a longer earlier list stay alive but hidden.
    for (qsizetype i = m_editList.size(); i < m_tiles.size(); ++i) {
        if (m_tiles.at(i))
            m_tiles.at(i)->hide();
    }
    layoutTiles();
}

void QMMotionEditView::pressed(const QMEditBasicEntityPtr &entity)
{
    // Clearing comes first and marking last, so the pressed entity ends marked whatever the
    // callback did. The reload then shows the marks.
    reloadCheck();
    if (m_checkBlcok) {
        // Run as a copy, since the callback may replace m_checkBlcok.
        const CheckBlock block = m_checkBlcok;
        block(entity);
    }
    if (entity)
        entity->setSelected(true);
    reloadData();
}

void QMMotionEditView::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    if (m_scrollView)
        m_scrollView->setGeometry(rect());
    layoutTiles();
}

void QMMotionEditView::layoutTiles()
{
    if (!m_scrollView)
        return;
    // The scroll view's own size, not its viewport's: while the chooser is
    // hidden, the viewport keeps its old size until it is shown, and tiles
    // laid out by it stood in one column until the next layout.
    int available = m_scrollView->maximumViewportSize().width();
    int columns = columnsForWidth(available);
    // Counts rows for the tiles in use. For example, 10 tiles in 3 columns gives (10 + 2) / 3 = 4
    // rows, which is 440 points tall.
    const int rows = (int(std::min(m_editList.size(), m_tiles.size())) + columns - 1) / std::max(1, columns);
    const int height = rows * (QMMotionCollectionViewItem::kHeight + kLineSpacing);
    // If the grid is taller than the view, a vertical scroll bar will take width, so the columns
    // are counted again on what remains.
    if (height > m_scrollView->maximumViewportSize().height()) {
        available -= m_scrollView->verticalScrollBar()->sizeHint().width();
        columns = columnsForWidth(available);
    }
    int bottom = 0;
    for (int i = 0; i < m_editList.size() && i < m_tiles.size(); ++i) {
        if (QMMotionCollectionViewItem *tile = m_tiles.at(i)) {
            tile->move(tileOrigin(i, columns));
            // QRect::bottom() is one less than the lower edge, hence the + 1.
            bottom = std::max(bottom, tile->geometry().bottom() + 1);
        }
    }
    const int usedWidth = columns * (QMMotionCollectionViewItem::kWidth + kItemSpacing) - kItemSpacing;
    // At least the available width, so the content never narrows below the view. The height is the
    // lowest tile edge, and 0 with no tiles.
    m_collectionView->resize(std::max(available, usedWidth), bottom);
}
