#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <memory>

/**
 * @brief One record of the media library: an imported media file.
 *
 * The base of QMReVideoEntity, QMReAudioEntity and QMReImageEntity, never
 * made alone. A record is built once from its file at import (display texts
 * are made then and only then) or from a database row (QMDatabaseUtil fills
 * it through the setters). Records are shared (QMResourceEntityPtr); a record
 * is built on one thread and then only read, except for cancelImport.
 */
class QMResourceEntity
{
public:
    virtual ~QMResourceEntity();

    /** @brief Library kinds (`fileType`, the database column "type"). */
    enum FileType : int { FileTypeAll = 0, FileTypeAudio = 1, FileTypeVideo = 2, FileTypeImage = 3 };

    /**
     * @brief A fresh record id: the time in milliseconds since 1970, as decimal text.
     *
     * Ids are unique within the process even when several records are made in
     * the same millisecond or from several threads: each id is the larger of
     * the current time and the previous id + 1.
     */
    static QString makeRecordId();

    /** @brief The byte count of the file at @p path; 0 when there is no file. */
    static qint64 fileSizeAtPath(const QString &path);

    /** @brief Marks the record as cancelled; the import does not store it. */
    virtual void cancelImport();

    bool isCanceledImport() const { return m_isCanceledImport; }
    void setIsCanceledImport(bool canceled) { m_isCanceledImport = canceled; }
    QString fid() const { return m_fid; }
    void setFid(const QString &fid) { m_fid = fid; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &filePath) { m_filePath = filePath; }
    QString fileSize() const { return m_fileSize; }
    void setFileSize(const QString &fileSize) { m_fileSize = fileSize; }
    /** @brief Path of the cover picture; null when the record has none. */
    QString coverPath() const { return m_coverPath; }
    void setCoverPath(const QString &coverPath) { m_coverPath = coverPath; }
    int fileType() const { return m_fileType; }
    void setFileType(int fileType) { m_fileType = fileType; }

protected:
    QMResourceEntity();

    /** @brief Sets, in this order, `filePath` (the URL's local path), `fid`, `fileName` and `fileSize`. */
    void initWithFileUrl(const QUrl &fileUrl);
    /** @brief The cover file the record's id names: "<fid>.jpg" in the cover folder. */
    QString coverPathForFid() const;

private:
    bool m_isCanceledImport = false;
    QString m_fid;
    QString m_fileName;
    QString m_filePath;
    QString m_fileSize;
    QString m_coverPath;
    int m_fileType = 0;
};

using QMResourceEntityPtr = std::shared_ptr<QMResourceEntity>;

Q_DECLARE_METATYPE(QMResourceEntityPtr)
