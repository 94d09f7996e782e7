#pragma once

#include "Widgets/QMColorView.h"

/**
 * @brief The content view of a QMWindow: fills the whole window, under the
 * title bar, and holds the window's subviews. Its colour is the window's
 * background; its corners follow the window's corner radius.
 */
class QMWindowContentView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMWindowContentView(QWidget *parent = nullptr);
};
