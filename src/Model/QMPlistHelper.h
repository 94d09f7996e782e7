#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMReAnimationEntity.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReMaskEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Model/QMReTextEntity.h"
#include "Model/QMReTransitionEntity.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

/**
 * @brief The template store: every template list of the effect libraries and
 * the choice tiles of the edit panels, read once from the catalogues.
 *
 * Catalogues are property-list arrays of dictionaries in the resource
 * folder's "Templates" folder; the animation list is the cached
 * "animation.plist" of the Animation folder. Loading also writes one empty
 * placeholder file per text, filter, overlay and transition template into the
 * "srcthumb" folder, named after its track code and index, so that a library
 * tile can be dragged as a file and a lane can tell the template from the
 * file name alone.
 *
 * The animation list is also fetched from the web service
 * (loadAnimationValueWithBlock): page by page from the web API address, with
 * our own page count stopping at an empty page, at the stated total or at
 * kAnimationPageCap pages. Only a whole, valid fetch replaces the list and
 * the cache; any failure keeps both and says why in the log.
 *
 * Made on first use on the main thread; the lists are read on the main thread
 * and never change after loading, except the animation list, which is
 * replaced as a whole when a fresh one is fetched (on the main thread).
 */
class QMPlistHelper
{
public:
    using AnimationList = QList<QMReAnimationEntityPtr>;
    using RetrimAnimationBlock = std::function<void(const AnimationList &)>;
    /** @brief Told why a fetch of the animation list ended without a list. */
    using AnimationFailureBlock = std::function<void(const QString &reason)>;

    /** @brief The most pages one fetch asks for; a catalogue that goes on is refused. */
    static constexpr qint64 kAnimationPageCap = 50;
    /** @brief Clips asked for per page. */
    static constexpr qint64 kAnimationPageSize = 100;

    /** @brief The shared store, loaded when it is made. */
    static QMPlistHelper &instance();
    /**
     * @brief Tests: forgets the shared store; the next instance() loads again,
     * from @p catalogueFolder when it is given, else from the resource folder.
     */
    static void resetForTests(const QString &catalogueFolder = QString());

    /** @brief The resource folder's "Templates" folder, where the catalogues are shipped. */
    static QString defaultCatalogueFolder();
    /** @brief The placeholder file name of template @p index of @p trackCode ("4-0.txt"); empty for other codes. */
    static QString placeholderFileName(QMAVTrackCode trackCode, qint64 index);

    ~QMPlistHelper();
    QMPlistHelper(const QMPlistHelper &) = delete;
    QMPlistHelper &operator=(const QMPlistHelper &) = delete;

    /** @brief Reads every catalogue into its list and writes the placeholder files. */
    void loadPlist();

    /** @brief The template at @p index of the list of @p trackCode (the template codes, text to transition); null for other codes and indexes outside the list. */
    QMMaterialEntityPtr getItemWithType_sourceIndex(QMAVTrackCode trackCode, qint64 index) const;
    /**
     * @brief The template a placeholder file names: the file name without its
     * extension, split at "-", gives the track code (4 to 8) and the index.
     * Null for fewer than two parts, another code, or an index outside the list.
     */
    QMMaterialEntityPtr getItemWithFilePath(const QString &path) const;
    /**
     * @brief The index of the first text template whose shown title is @p name
     * (Text) or the first overlay whose `sourceName` is @p name (Overlay); 0
     * when none matches and for other codes.
     */
    qint64 getFileListWithSourceName_withType(const QString &name, QMAVTrackCode trackCode) const;
    /**
     * @brief The index of the template @p item was made of, whatever language
     * the program showed then or shows now: a filter by its filter type, an
     * overlay by its source name, a title by its title in any language of the
     * program (the template's own title key, then its text in each language
     * table) and, among titles alike, its background picture. -1 for other
     * items and when no template matches.
     */
    qint64 templateIndexOfItem(const QMAVBaseItemPtr &item) const;
    /** @brief The thumbnail name of the first transition template of @p transitionType; null when none. */
    QString getImageNameWithTransitionType(qint64 transitionType) const;
    /** @brief The full path of the placeholder file of template @p index of @p trackCode; empty when there is no such template. */
    QString placeholderPathWithType_sourceIndex(QMAVTrackCode trackCode, qint64 index) const;

    QList<QMReTextEntityPtr> textArray() const { return m_textArray; }
    QList<QMReFilterEntityPtr> filterArray() const { return m_filterArray; }
    QList<QMReOverLayerEntityPtr> overLayerArray() const { return m_overLayerArray; }
    AnimationList animationArray() const;
    /** @brief Replaces the animation list as a whole; any thread. */
    void setAnimationArray(const AnimationList &animations);
    QList<QMReTransitionEntityPtr> transitionArray() const { return m_transitionArray; }
    QList<QMImageMotionEntityPtr> imageMotionArray() const { return m_imageMotionArray; }
    QList<QMReMaskEntityPtr> imageMaskArray() const { return m_imageMaskArray; }
    RetrimAnimationBlock retrimAnimationBlock() const;
    void setRetrimAnimationBlock(RetrimAnimationBlock block);

    /**
     * @brief Fetches the whole animation list again from the web API address,
     * starting on the main queue and returning at once. After the last page it
     * replaces animationArray(), writes the cache and calls @p block on the
     * main thread with the list; when there is no address or a page fails,
     * @p failed (when given) gets the reason instead and nothing changes. A
     * new call supersedes a fetch still under way.
     */
    void loadAnimationValueWithBlock(RetrimAnimationBlock block, AnimationFailureBlock failed = {});
    /** @brief Asks for page @p page of the fetch under way, collecting into @p list. Main thread. */
    void loadAnimationWithList_withPage(const AnimationList &list, qint64 page);
    /** @brief Writes animationArray() to the cache atomically; false (with a log line) when that failed. Main thread. */
    bool saveAnimationLists();
    /** @brief The cache file "animation.plist" of the Animation folder. */
    static QString animationCachePath();
    /** @brief Whether a fetch of the animation list is under way. */
    bool isFetchingAnimations() const { return bool(m_animationFetch); }

    /** @brief The folder the catalogues were read from. */
    QString catalogueFolder() const { return m_catalogueFolder; }

private:
    struct AnimationFetch;
    explicit QMPlistHelper(const QString &catalogueFolder);
    void endAnimationFetch(const std::shared_ptr<AnimationFetch> &fetch, const QString &failure);

    /** @brief The dictionaries of a catalogue file; empty (with a log line) when it is missing or bad. */
    static QList<QVariantMap> readCatalogue(const QString &path);
    static void writePlaceholder(const QString &folder, const QString &name);

    QString m_catalogueFolder;
    QList<QMReTextEntityPtr> m_textArray;
    QList<QMReFilterEntityPtr> m_filterArray;
    QList<QMReOverLayerEntityPtr> m_overLayerArray;
    QList<QMReTransitionEntityPtr> m_transitionArray;
    QList<QMImageMotionEntityPtr> m_imageMotionArray;
    QList<QMReMaskEntityPtr> m_imageMaskArray;

    mutable QMutex m_animationLock;
    AnimationList m_animationArray;
    RetrimAnimationBlock m_retrimAnimationBlock;
    std::shared_ptr<AnimationFetch> m_animationFetch;
};
