#pragma once

#include "Widgets/QMNibView.h"
#include "Library/GVGridLayout.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class GVGridView;

/**
 * @brief What every tile of a library grid has: its index in the grid, the
 * pool it is reused from, and its selected, selectable and hovered flags.
 *
 * A tile belongs to the grid that asked for it (gridView()). It clears its
 * selected flag on "GVGridViewDeSelectAllItems" and sets it on
 * "GVGridViewSelectAllItems" when that grid posts them; other grids' posts
 * leave it alone. The flag setters of this class only store; GVGridViewItem
 * changes its look with them. Main thread only.
 */
class GVGridViewItemBase : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    /** @brief Posted without object by a grid on every press: a running title edit ends. */
    static inline const QString kTextDidEndEditing = QStringLiteral("NSControlTextDidEndEditingNotification");
    static inline const QString kDefaultReuseIdentifier = QStringLiteral("GVGridViewItem");

    explicit GVGridViewItemBase(QWidget *parent = nullptr);
    ~GVGridViewItemBase() override;

    /** @brief The grid's default tile size, 310 × 225. */
    static QSize defaultItemSize() { return QSize(310, 225); }

    /** @brief Back to a fresh state for the pool: no index, not selected or hovered, selectable. */
    virtual void prepareForReuse();
    /** @brief True exactly when the tile is not selected. */
    bool isReuseable() const { return !m_selected; }

    bool selected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool hovered() const { return m_hovered; }
    virtual void setHovered(bool hovered) { m_hovered = hovered; }

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString &identifier) { m_reuseIdentifier = identifier; }
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object) { m_representedObject = object; }

    /** @brief The grid the tile was made for; null before a grid asked for it. */
    GVGridView *gridView() const;
    void setGridView(GVGridView *grid);

    void selectAll() { setSelected(true); }
    void deSelectAll() { setSelected(false); }

protected:
    void awakeFromNib() override;
    /** @brief A title edit ends (any tile's, any field's); only an editing tile acts. */
    virtual void controlTextEndEditing() {}

private:
    bool m_selected = false;
    bool m_selectable = false;
    bool m_hovered = false;
    QString m_reuseIdentifier = kDefaultReuseIdentifier;
    qint64 m_index = GVGridLayout::kNotFound;
    QVariant m_representedObject;
    QPointer<QObject> m_grid;
};
