#pragma once

#include "Widgets/QMColorView.h"
#include "Model/QMEditBasicEntity.h"

#include <QList>
#include <QPointer>
#include <functional>

class QMMotionCollectionViewItem;
class QScrollArea;

/**
 * @brief The scrolling grid of choice tiles (motion presets or mask shapes)
 * that the video, image and text panels embed.
 *
 * The owner gives the list of entities and the press callback; the chooser
 * knows nothing of engine items. A press marks only the pressed entity (the
 * marks live in the template store's shared entities, so every chooser
 * showing the same list shows the same mark) and hands it to the callback.
 * Tiles are 80 × 90 with 7 between tiles and 20 between lines, and are reused
 * from one reload to the next. Made with loadForNib(); main thread only.
 */
class QMMotionEditView : public QMColorView
{
    Q_OBJECT
public:
    using CheckBlock = std::function<void(const QMEditBasicEntityPtr &entity)>;
    static constexpr int kLineSpacing = 20;
    static constexpr int kItemSpacing = 7;

    explicit QMMotionEditView(QWidget *parent = nullptr);
    ~QMMotionEditView() override;

    /** @brief Stores the list and reloads the grid: one tile per entity, in list order. */
    void setEditList(const QList<QMEditBasicEntityPtr> &list);
    template <typename Entity>
    void setEditList(const QList<std::shared_ptr<Entity>> &list)
    {
        QList<QMEditBasicEntityPtr> entities;
        entities.reserve(list.size());
        for (const auto &entity : list)
            entities.append(entity);
        setEditList(entities);
    }
    QList<QMEditBasicEntityPtr> editList() const { return m_editList; }
    /** @brief Sets or replaces the press callback. */
    void setCheckBlcok(CheckBlock block) { m_checkBlcok = std::move(block); }
    /** @brief Clears the mark of every entity of the list. */
    void reloadCheck();
    /**
     * @brief Marks exactly the entities @p isChosen answers for (the edited
     * clip's own motion or mask) and shows the marks: the owner calls it
     * whenever it shows the list for a clip, so the mark is the clip's.
     */
    void markChosen(const std::function<bool(const QMEditBasicEntity &entity)> &isChosen);
    /** @brief markChosen for a motion list: the preset of code @p motionType. */
    void markMotion(int motionType);
    /** @brief markChosen for a mask list: the shape named @p sourceName. */
    void markMask(const QString &sourceName);

    int numberOfItems() const { return int(m_editList.size()); }
    /** @brief The tile showing entry @p index; null outside the list. */
    QMMotionCollectionViewItem *itemAt(int index) const;
    QScrollArea *scrollView() const { return m_scrollView; }
    QWidget *collectionView() const { return m_collectionView; }

    /** @brief Where tile @p index of @p columns columns sits. */
    static QPoint tileOrigin(int index, int columns);
    /** @brief How many tiles fit side by side in @p width. */
    static int columnsForWidth(int width);

protected:
    void buildInterface() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadData();
    void layoutTiles();
    void pressed(const QMEditBasicEntityPtr &entity);

    CheckBlock m_checkBlcok;
    QList<QMEditBasicEntityPtr> m_editList;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_collectionView = nullptr;
    QList<QPointer<QMMotionCollectionViewItem>> m_tiles;
};
