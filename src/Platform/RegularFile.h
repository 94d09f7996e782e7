#pragma once

#include <QByteArray>
#include <QString>

class QFile;

/**
 * @brief Opening files that come from outside (media, pictures, covers,
 * projects) so that only regular files are ever read.
 *
 * A named pipe, a socket, a device or a folder under a media path would make
 * a plain open() or read() wait without end (a pipe without a writer) or read
 * without end (/dev/zero). check() looks at the item with stat(), following
 * links; openDescriptor() opens with O_NONBLOCK, so that a pipe put in place
 * after the check cannot block the open, and then checks what it opened with
 * fstat(), so the check and the read concern the same file. Every refusal
 * comes with a short reason for the log. Stateless; callable from any thread.
 */
class RegularFile
{
public:
    RegularFile() = delete;

    /** @brief True when a regular file (after links) is at @p path; otherwise false with @p reason set. */
    static bool check(const QString &path, QString *reason = nullptr);

    /**
     * @brief A read-only descriptor (close-on-exec, blocking again once checked)
     * of the regular file at @p path, or -1 with @p reason set. The caller closes it.
     */
    static int openDescriptor(const QString &path, QString *reason = nullptr);

    /**
     * @brief Opens @p file read-only on the regular file at @p path (the QFile
     * owns the descriptor); false with @p reason set for anything else.
     */
    static bool open(QFile *file, const QString &path, QString *reason = nullptr);

    /** @brief The first @p bytes of the regular file at @p path; empty for anything else. */
    static QByteArray readHead(const QString &path, qint64 bytes);

    /** @brief Why a stat() mode is no regular file ("a folder", "a named pipe", ...); empty for a regular file. */
    static QString kindRefusal(unsigned int mode);
};
