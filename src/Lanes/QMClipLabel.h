#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QString>

/**
 * @brief The name a clip shows on the timeline, read afresh each time it is
 * drawn, so a language switch reaches every clip at once.
 *
 * A filter or overlay clip is named by its template in the template store
 * (found by its filter code or overlay name) in the current language; a
 * title by the text it shows (its layers' texts, in order), else by its
 * template's name; a media clip by its file's name. A template the store no
 * longer holds leaves the name the clip was made with. Main thread.
 */
class QMClipLabel
{
public:
    static QString text(const QMAVBaseItem &item);
};
