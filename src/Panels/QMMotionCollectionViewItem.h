#pragma once

#include "Widgets/QMColorView.h"
#include "Model/QMEditBasicEntity.h"

#include <functional>

class QLabel;
class QMMotionImageView;

/**
 * @brief One 80 × 90 tile of the choice grid: the entity's picture with its
 * hover and choice frame over the entity's title. The grid reuses tiles;
 * every bind replaces picture, title, mark, tooltip and callback.
 */
class QMMotionCollectionViewItem : public QMColorView
{
    Q_OBJECT
public:
    using CheckBlock = std::function<void(const QMEditBasicEntityPtr &entity)>;
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 90;

    explicit QMMotionCollectionViewItem(QWidget *parent = nullptr);

    /** @brief Binds the tile to @p entity; a null entity changes nothing. */
    void setRepresentedObject(const QMEditBasicEntityPtr &entity);
    void setCheckBlcok(CheckBlock block) { m_checkBlcok = std::move(block); }

    QMColorView *bgView() const { return m_bgView; }
    QMMotionImageView *icon() const { return m_icon; }
    QLabel *titleLabel() const { return m_titleLabel; }

protected:
    void buildInterface() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CheckBlock m_checkBlcok;
    QMColorView *m_bgView = nullptr;
    QMMotionImageView *m_icon = nullptr;
    QLabel *m_titleLabel = nullptr;
};
