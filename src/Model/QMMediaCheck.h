#pragma once

#include <QString>

/**
 * @brief Whether a file can go into the library and onto the timeline as
 * media: it exists, is of a kind the library takes, and can be read as media.
 *
 * The import sheet, the library's drops and the lanes ask it before they make
 * a record or a clip, and tell the user its reason for a file they refuse. A
 * file whose data ends before its header says is taken with the length it can
 * be read for (Shortened). Stateless; any thread (the probe is cached).
 */
class QMMediaCheck
{
public:
    enum class Verdict {
        Readable,  ///< media of a kind the library takes, read whole
        Shortened, ///< readable, but only for part of what its header promises
        Gone,      ///< no file at the path
        WrongKind, ///< an extension the library does not take
        Empty,     ///< a file of no bytes
        NotMedia,  ///< bytes that are no video, sound or picture
        Damaged,   ///< a media file that cannot be read (or not from its start)
    };

    struct Answer
    {
        Verdict verdict = Verdict::Gone;
        double readableSeconds = 0.0;
        double promisedSeconds = 0.0;
        /** @brief True for the verdicts whose file is taken (Readable, Shortened). */
        bool usable() const { return verdict == Verdict::Readable || verdict == Verdict::Shortened; }
        /** @brief Why, in the user's words ("empty", "damaged: only 0:02 of 0:10 can be read"); empty for Readable. */
        QString reason() const;
    };

    QMMediaCheck() = delete;

    /**
     * @brief Checks the file at @p path. With @p kindByExtension the file must
     * also have an extension of the library's video, audio or picture kinds.
     */
    static Answer check(const QString &path, bool kindByExtension = true);
    /** @brief "M:SS" (or "H:MM:SS") of @p seconds, rounded to the second. */
    static QString clockText(double seconds);
};
