#pragma once

#include "Engine/Widgets/QMColorView.h"

#include <QRect>
#include <QSizeF>

class QLabel;

/**
 * @brief The preview of the main window: the project's picture area, kept at
 * the engine's frame ratio inside the view, under a small localised title.
 *
 * It follows "NotificationUpdatePreviewRatio" (the picture area takes the
 * engine's new ratio) and "NotificationLangrageChange" (the title). The
 * player draws into the picture view that fills the picture area; the
 * transport controls and the on-picture editing are not part of this view.
 * The main window places it in the preview host; it needs nothing from the
 * main window.
 */
class QMAVPreView : public QMColorView
{
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 32;
    static constexpr int kPictureMargin = 16;

    explicit QMAVPreView(QWidget *parent = nullptr);
    ~QMAVPreView() override;

    /** @brief The picture size of the ratio the view shows (engine points). */
    QSizeF pictureSize() const { return m_pictureSize; }
    /** @brief Where the picture lies in the view: the largest rectangle of the ratio inside the body. */
    QRect pictureRect() const;
    /** @brief The largest rectangle of @p pictureSize's proportions centred in @p bounds. */
    static QRect fittedRect(const QSizeF &pictureSize, const QRect &bounds);

    QString titleText() const;
    /** @brief The view the player draws the project's picture into; it covers pictureRect(). */
    QWidget *pictureView() const { return m_pictureView; }

    /** @brief Takes the engine's current frame ratio. */
    void updatePreviewRatio();

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadTitle();
    void placePictureView();

    QLabel *m_titleLabel = nullptr;
    QWidget *m_pictureView = nullptr;
    QSizeF m_pictureSize;
};
