#include "Controls/QMEnabledButton.h"

#include <QEvent>

QMEnabledButton::QMEnabledButton(QWidget *parent)
    : QMHoverButton(parent)
{
}

void QMEnabledButton::changeEvent(QEvent *event)
{
    // Every way of enabling arrives here (setEnabled is not virtual), before the
    // base recomputes the drawn colours from the fields changed below.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            _isEnter = false;
            _borderColor = _backgroundColor;
        } else if (_borderHoverColor.isValid()) {
            _borderColor = _borderHoverColor;
        }
    }
    QMHoverButton::changeEvent(event);
}
