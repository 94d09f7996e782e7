#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Project/QMEditResult.h"

#include <QVariantMap>

#include <QString>

/**
 * @brief What the user reads when a row of the timeline refuses a drag or a
 * drop: the kinds the row takes, and why a dropped file was not added.
 * Texts only; the rules of what a row takes are the lanes' (QMLaneRules).
 */
class QMLaneRefusal
{
public:
    QMLaneRefusal() = delete;

    /** @brief The language key of what a row of @p code takes; empty for a code that forms no row. */
    static QString rowTakesKey(QMAVTrackCode code);
    /** @brief What a row of @p code takes, as shown while a drag it refuses hovers over it. */
    static QString rowTakesText(QMAVTrackCode code);
    /** @brief What a drop the row of @p code refuses leaves: the kinds it takes. */
    static QString refusedRowText(QMAVTrackCode code);
    /** @brief What a drop let go below the rows leaves: no row is there to take it. */
    static QString refusedBelowRowsText();
    /**
     * @brief What a drop of the file at @p path leaves when the row of @p code
     * could not add it: the file's name and why it cannot be used, or, for a
     * usable file, what the row takes.
     */
    static QString notAddedText(const QString &path, QMAVTrackCode code);
    /**
     * @brief What a refused add of the library resource @p userInfo names
     * ("NotificationAddToTrack") tells over the rows, from the cause the
     * commands and the edit class give: a transition without a main clip or
     * for the last one, a media file that is there but cannot be used (named
     * with the reason). Empty for a refusal that says nothing, and for a
     * missing file, which has its dialog.
     */
    static QString refusedAddText(const QMEditResult &refused, const QVariantMap &userInfo);
    /**
     * @brief What a refused copy of a clip tells over the rows: that no
     * template of the library made the clip. Empty for a copy that was done
     * and for a refusal that says nothing (no clip selected).
     */
    static QString refusedCopyText(const QMEditResult &copied);
};
