#pragma once

#include <QWidget>

/**
 * @brief The content holder of a scroll view, with its origin at the top left
 * (which every Qt widget has; the flag is kept for the views that ask).
 */
class QMClipview : public QWidget
{
    Q_OBJECT
public:
    explicit QMClipview(QWidget *parent = nullptr);

    bool isFlipped() const { return true; }
};
