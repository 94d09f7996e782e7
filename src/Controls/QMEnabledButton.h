#pragma once

#include "Widgets/QMHoverButton.h"

/**
 * @brief The tab button of the edit panels. The active tab is shown by
 * disabling its button: disabled, it takes its disabled background and title
 * and its hover border; enabled again, its border takes its background colour
 * and the hover look is cleared.
 */
class QMEnabledButton : public QMHoverButton
{
    Q_OBJECT
public:
    explicit QMEnabledButton(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};
