#pragma once

#include "Library/QMLibraryPaneView.h"
#include "Model/QMResourceEntity.h"

#include <QList>

/**
 * @brief The media library in the side bar: the records of the imported media
 * files, read from the library database when the view wakes and again on
 * "NotificationReloadResource".
 *
 * On "NotificationDeleteLibary" (object: the path of a missing file) it
 * deletes the first record of that path with its database row, its frame
 * thumbnails and its cover. Its add command hands a record to the
 * timeline: "NotificationAddToTrack" with no object and {"resourceType": 3
 * for a file with an audio extension, else 1; "resourcePath": the record's
 * `filePath`}. The grid that calls it and the import by drop come with the
 * media library; until then the pane shows its title only.
 */
class QMMediaLibraryView : public QMLibraryPaneView
{
    Q_OBJECT
public:
    explicit QMMediaLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("medias"); }
    QString emptyImageName() const override { return QStringLiteral("medias"); }

    /** @brief The records as last read from the database, in table order. */
    const QList<QMResourceEntityPtr> &records() const { return m_records; }

    /** @brief Reads the records again from the database. */
    void reloadRecords();
    /** @brief Deletes the first record of @p path with its row, thumbnails and cover; a path without a record changes nothing. */
    void deleteRecordForPath(const QString &path);
    /** @brief The add command for @p record; false (nothing posted) for a null record or one without a path. */
    bool addRecordToTrack(const QMResourceEntityPtr &record);

protected:
    void awakeFromNib() override;

private:
    QList<QMResourceEntityPtr> m_records;
};
