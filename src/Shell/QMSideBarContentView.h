#pragma once

#include "Widgets/QMColorView.h"

/**
 * @brief The coloured host of the library views, next to the side bar:
 * filled with its colour (rounded by its radius), and outlined on its
 * bottom, right and top edges only, open on the left where the side bar
 * meets it. Starts with no colour, no border and radius 0.
 */
class QMSideBarContentView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMSideBarContentView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
