#pragma once

#include <QWidget>

/** @brief The rubber band of a library grid: a translucent dark rectangle with a white outline. */
class GVSelectionFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit GVSelectionFrameView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
