#pragma once

#include "Widgets/QMColorView.h"

/** @brief The media library's placeholder while it lists nothing: a dashed frame with rounded corners. */
class QMMediaEmptyView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMMediaEmptyView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
