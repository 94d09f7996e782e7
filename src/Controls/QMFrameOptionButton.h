#pragma once

#include "Widgets/QMHoverButton.h"

#include <QPixmap>

/**
 * @brief A large choice button drawn on a background picture that changes with
 * the pointer: normal, under the pointer (hover) and pressed (down). Used for
 * the frame-ratio cards of the start window.
 *
 * Every change of the picture goes through changeBgImage(); while the hover
 * look is locked the hover picture (else the normal one) stays whatever was
 * asked. On top of the picture the button draws its image centred in the
 * upper part and its title below it. The disabled picture is stored only.
 */
class QMFrameOptionButton : public QMHoverButton
{
    Q_OBJECT
public:
    explicit QMFrameOptionButton(QWidget *parent = nullptr);

    void setBgImage(const QPixmap &image);
    void setHoverBgImage(const QPixmap &image);
    void setDownBgImage(const QPixmap &image);
    void setDisableBgImage(const QPixmap &image) { m_disableBgImage = image; }
    QPixmap bgImage() const { return m_bgImage; }
    QPixmap hoverBgImage() const { return m_hoverBgImage; }
    QPixmap downBgImage() const { return m_downBgImage; }
    QPixmap disableBgImage() const { return m_disableBgImage; }

    /** @brief The background picture shown now. */
    QPixmap shownBgImage() const { return m_shownBgImage; }

    /** @brief Shows @p image, or the hover picture while the hover look is locked. */
    void changeBgImage(const QPixmap &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_bgImage;
    QPixmap m_hoverBgImage;
    QPixmap m_downBgImage;
    QPixmap m_disableBgImage;
    QPixmap m_shownBgImage;
};
