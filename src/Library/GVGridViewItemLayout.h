#pragma once

#include <QColor>
#include <QFont>
#include <memory>

/**
 * @brief The look of a tile in one state (at rest, under the pointer,
 * selected): ring colour and width, the margin of picture, title and ring,
 * the ring's corner radius, and the background that a state's look paints
 * behind the picture.
 */
class GVGridViewItemLayout
{
public:
    GVGridViewItemLayout();
    /** @brief A new layout with the defaults. */
    static std::shared_ptr<GVGridViewItemLayout> defaultLayout();

    QColor backgroundColor;
    QColor selectionRingColor;
    double selectionRingLineWidth = 1.0;
    int contentInset = 12;
    int itemBorderRadius = 0;
    QFont titleFont;
    QColor titleColor;
    /** @brief Drawing happens only when both low bits are set. */
    int visibleContentMask = 3;
};

using GVGridViewItemLayoutPtr = std::shared_ptr<GVGridViewItemLayout>;
