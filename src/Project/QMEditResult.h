#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QList>
#include <QString>

/**
 * @brief The answer of one timeline edit (QMTimelineEdits): done, or refused
 * with the reason. A refused edit changed nothing.
 *
 * A done edit may name the item it made or touched (the new clip of a place,
 * the second half of a split, the separated sound) and the row of the track
 * it ended on (-1 when none applies).
 */
class QMEditResult
{
public:
    /** @brief Why an edit was refused. */
    enum class Refusal {
        None,           ///< done
        UnknownItem,    ///< the item is null or lies on no track of the project
        UnknownTrack,   ///< no track of the code (or at the row) exists
        WrongTrackCode, ///< the item or code does not belong on that track
        TimeOutside,    ///< a time below 0, past the item's source or end, or not strictly inside the clip
        TooShort,       ///< the clip would last less than the shortest clip allowed
        BadMedia,       ///< the file does not open as media of that track, or the template does not exist
        NothingToDo,    ///< the edit would change nothing (no sound to detach, the same place)
    };
    /**
     * @brief What a refusal means to the user, where the interface tells
     * them: the caller reads it here instead of working it out again.
     */
    enum class Cause {
        Unspecified,   ///< nothing the user is told about
        NoMainClip,    ///< a transition needs a selected main-track clip
        MissingFile,   ///< the media file is gone; path() names it
        NoTemplate,    ///< a copy of a title, filter or overlay that no template of the store made
    };

    static QMEditResult done(QMAVBaseItemPtr item = nullptr, qsizetype row = -1)
    {
        QMEditResult result;
        result.m_item = std::move(item);
        result.m_row = row;
        return result;
    }
    static QMEditResult refused(Refusal refusal, QString reason, Cause cause = Cause::Unspecified, QString path = {})
    {
        QMEditResult result;
        result.m_refusal = refusal;
        result.m_reason = std::move(reason);
        result.m_cause = cause;
        result.m_path = std::move(path);
        return result;
    }

    bool isDone() const { return m_refusal == Refusal::None; }
    explicit operator bool() const { return isDone(); }
    Refusal refusal() const { return m_refusal; }
    /** @brief A sentence for the log; empty when done. Never parsed: cause() and path() carry what callers act on. */
    QString reason() const { return m_reason; }
    /** @brief What the refusal means to the user; Unspecified when done. */
    Cause cause() const { return m_cause; }
    /** @brief The file a MissingFile refusal concerns; empty otherwise. */
    QString path() const { return m_path; }
    /** @brief The item made or touched; may be null. */
    QMAVBaseItemPtr item() const { return m_item; }
    /** @brief The row of the track the edit ended on, or -1. */
    qsizetype row() const { return m_row; }
    /**
     * @brief The items whose place, timing or track the edit changed, and
     * the item it names; what the views must redraw. Items the edit removed
     * are not listed (they are on no track any more). Set by the edit class
     * for the views; a load names every item.
     */
    const QList<QMAVBaseItemPtr> &changedItems() const { return m_changed; }
    void setChangedItems(QList<QMAVBaseItemPtr> items) { m_changed = std::move(items); }

private:
    Refusal m_refusal = Refusal::None;
    QString m_reason;
    Cause m_cause = Cause::Unspecified;
    QString m_path;
    QMAVBaseItemPtr m_item;
    qsizetype m_row = -1;
    QList<QMAVBaseItemPtr> m_changed;
};
