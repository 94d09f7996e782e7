/*
 * Builds one choice tile as a dark background that holds the picture view above a centred title
 * strip, and lays both out again on every resize. Each bind fills the parts from the entity. It
 * routes the picture's press through a weak pointer to the tile, so the tile's own callback runs
 * with the bound entity.
 */
#include "Panels/QMMotionCollectionViewItem.h"

#include "Panels/QMMotionImageView.h"
#include "Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"

#include <QLabel>
#include <QPointer>

namespace {
constexpr int kTitleHeight = 22;
}

QMMotionCollectionViewItem::QMMotionCollectionViewItem(QWidget *parent)
    : QMColorView(parent)
{
    setFixedSize(kWidth, kHeight);
}

void QMMotionCollectionViewItem::buildInterface()
{
    QMColorView::buildInterface();
    m_bgView = new QMColorView(this);
    m_bgView->setColor(QColor(24, 24, 24));
    m_icon = new QMMotionImageView(m_bgView);
    m_titleLabel = QMDialogLook::plainLabel(m_bgView, 12, QColor(170, 170, 170));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // Lays the parts out once at build time. The handler ignores its argument, and its guard makes
    // a resize that comes before buildInterface a no-op.
    resizeEvent(nullptr);
}

void QMMotionCollectionViewItem::resizeEvent(QResizeEvent *)
{
    if (!m_bgView)
        return;
    m_bgView->setGeometry(rect());
    // At 80 × 90 the picture sits at (1, 1) and is 78 × 66, which leaves the 22-point title strip
    // below it.
    m_icon->setGeometry(1, 1, width() - 2, height() - kTitleHeight - 2);
    m_titleLabel->setGeometry(0, height() - kTitleHeight, width(), kTitleHeight);
}

void QMMotionCollectionViewItem::setRepresentedObject(const QMEditBasicEntityPtr &entity)
{
    if (!entity || !m_icon)
        return;
    m_icon->setImage(ResourceFolder::imageNamed(entity->imageName()));
    m_titleLabel->setText(entity->title());
    m_icon->setCheck(entity->selected());
    m_icon->setToolTip(entity->title());
    const QPointer<QMMotionCollectionViewItem> tile(this);
    // The entity is held only here; the tile is held weakly.
    m_icon->setCheckBlcok([tile, entity] {
        if (!tile || !tile->m_checkBlcok)
            return;
        // Copied before the call, because the callback may rebind this tile and replace
        // m_checkBlcok while it runs.
        const CheckBlock block = tile->m_checkBlcok;
        block(entity);
    });
}
