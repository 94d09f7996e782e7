/*
 * Adds a selected flag that overrides the image of every base look while it is set and a selected
 * image exists. Colours still follow the base looks, and both setters restyle through
 * refreshLook().
 */
#include "Widgets/QMHoverButton2.h"

QMHoverButton2::QMHoverButton2(QWidget *parent)
    : QMHoverButton(parent)
{
}

void QMHoverButton2::setSelectedImage(const QPixmap &image)
{
    m_selectedImage = image;
    refreshLook();
}

void QMHoverButton2::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    refreshLook();
}

QPixmap QMHoverButton2::currentImage() const
{
    if (m_selected && !m_selectedImage.isNull())
        return m_selectedImage;
    return QMHoverButton::currentImage();
}
