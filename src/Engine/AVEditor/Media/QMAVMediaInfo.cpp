/*
 * Quarter turns swap the sides: 1920x1080 at 90 degrees shows as 1080x1920.
 */
#include "Engine/AVEditor/Media/QMAVMediaInfo.h"

QSize QMAVMediaInfo::displaySize() const
{
    if (rotationDegrees == 90 || rotationDegrees == 270)
        return naturalSize.transposed();
    return naturalSize;
}
