#pragma once

#include "Widgets/QMHoverButton.h"

/**
 * @brief Check box or radio button: a hover button with an on/off state,
 * its image at the left and the title after it.
 *
 * A click flips the state before the action runs, so the action reads the
 * new state. Radio groups are kept by their owner, which turns the other
 * buttons off. While on, the button shows the on-state image when it has one.
 */
class QMCheckHoverButton : public QMHoverButton
{
    Q_OBJECT
public:
    enum State { Off = 0, On = 1 };

    explicit QMCheckHoverButton(QWidget *parent = nullptr);

    void setCheckOnImage(const QPixmap &image);
    QPixmap checkOnImage() const { return m_checkOnImage; }
    /** @brief 0 off, any other value on. */
    void setState(int state);
    int state() const { return isChecked() ? On : Off; }

protected:
    QPixmap currentImage() const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QPixmap m_checkOnImage;
};
