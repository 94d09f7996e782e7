#pragma once

#include "Widgets/QMHoverButton.h"

/**
 * @brief Hover button with a selected state that shows its own image, for
 * toggles whose look follows a flag held elsewhere (bold, mirror, zoom).
 *
 * The owner sets the state with setSelected(); a click does not change it.
 */
class QMHoverButton2 : public QMHoverButton
{
    Q_OBJECT
public:
    explicit QMHoverButton2(QWidget *parent = nullptr);

    void setSelectedImage(const QPixmap &image);
    QPixmap selectedImage() const { return m_selectedImage; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    QPixmap currentImage() const override;

private:
    QPixmap m_selectedImage;
    bool m_selected = false;
};
