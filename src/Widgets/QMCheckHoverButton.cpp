/*
 * Adds a checked state to the hover button; every change of that state, by code or by a click,
 * repaints through refreshLook so the on-state image swaps in.
 */
#include "Widgets/QMCheckHoverButton.h"

QMCheckHoverButton::QMCheckHoverButton(QWidget *parent)
    : QMHoverButton(parent)
{
    setCheckable(true);
    setContentAlignedLeft(true);
}

void QMCheckHoverButton::setCheckOnImage(const QPixmap &image)
{
    m_checkOnImage = image;
    refreshLook();
}

void QMCheckHoverButton::setState(int state)
{
    setChecked(state != Off);
}

QPixmap QMCheckHoverButton::currentImage() const
{
    // Without an on-state image, a checked button falls back to the base image.
    if (isChecked() && !m_checkOnImage.isNull())
        return m_checkOnImage;
    return QMHoverButton::currentImage();
}

void QMCheckHoverButton::checkStateSet()
{
    QMHoverButton::checkStateSet();
    refreshLook();
}

void QMCheckHoverButton::nextCheckState()
{
    QMHoverButton::nextCheckState();
    refreshLook();
}
