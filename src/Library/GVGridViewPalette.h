/*
 * Fixed colours for grid tiles and the rubber band. The three tile backgrounds are black at rising
 * alpha (0.05, 0.1, 0.25), so the pane behind them shows through.
 */
#pragma once

#include <QColor>

/** @brief The colours of the library grids' tiles. */
class GVGridViewPalette
{
public:
    /* The constructor is deleted, so the class is only a holder for its static getters. */
    GVGridViewPalette() = delete;
    static QColor itemBackgroundColor() { return QColor::fromRgbF(0, 0, 0, 0.05f); }
    static QColor itemBackgroundHoverColor() { return QColor::fromRgbF(0, 0, 0, 0.1f); }
    static QColor itemBackgroundSelectionColor() { return QColor::fromRgbF(0, 0, 0, 0.25f); }
    static QColor itemSelectionRingColor() { return QColor::fromRgbF(0.346f, 0.531f, 0.792f, 1.0f); }
    static QColor itemTitleColor() { return QColor::fromRgbF(0.196f, 0.2f, 0.2f, 1.0f); }
    static QColor itemTitleShadowColor() { return QColor::fromRgbF(1, 1, 1, 0.8f); }
    static QColor selectionFrameColor() { return QColor(128, 128, 128); }
};
