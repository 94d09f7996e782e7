/*
 * Builds the at-rest tile look from the palette colours with a 12-pixel Helvetica title. Each
 * state's look starts from this and callers change its fields.
 */
#include "Library/GVGridViewItemLayout.h"

#include "Library/GVGridViewPalette.h"

GVGridViewItemLayout::GVGridViewItemLayout()
    : backgroundColor(GVGridViewPalette::itemBackgroundColor())
    , selectionRingColor(GVGridViewPalette::itemSelectionRingColor())
    , titleFont(QStringLiteral("Helvetica"))
    , titleColor(GVGridViewPalette::itemTitleColor())
{
    titleFont.setPixelSize(12);
}

std::shared_ptr<GVGridViewItemLayout> GVGridViewItemLayout::defaultLayout()
{
    // Each call makes a new object, so a tile's three looks can be changed apart from one another.
    return std::make_shared<GVGridViewItemLayout>();
}
