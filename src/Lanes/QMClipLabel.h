#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QString>

/**
 * @brief The name a picture or effect clip shows on the timeline: a title's
 * or a filter's own `title`, an overlay's `sourceName`, a picture's file
 * name (with its extension). The name is the item's, so what it was made
 * with stays whatever the interface language. Main thread.
 */
class QMClipLabel
{
public:
    static QString text(const QMAVBaseItem &item);
};
