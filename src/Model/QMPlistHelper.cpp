/*
 * Keeps the effect-library templates in one shared store that instance() makes under a mutex and
 * that loadPlist fills from property-list catalogues as it is built. Each text, overlay, filter
 * and transition template gets its list position as its resource index, plus an empty placeholder
 * file named from its track code and that index. placeholderFileName builds that name and
 * getItemWithFilePath reads it back. Only the animation list changes later: it starts from the
 * local cache and is replaced by a paged web fetch, whose callbacks check that their
 * AnimationFetch is still the current one.
 */
#include "Model/QMPlistHelper.h"

#include "Engine/Comm/CommSettings.h"
#include "Engine/Comm/QMHTTPClient.h"
#include "Model/QMAnimationCataloguePage.h"
#include "Model/QMModelLog.h"
#include "Platform/Dispatch.h"
#include "Platform/PropertyList.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Utils/AppSettings.h"
#include "Utils/LanguageTables.h"
#include "Utils/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

#include <limits>

namespace {

const QString kTextCatalogue = QStringLiteral("TextTemplate.plist");
const QString kOverLayerCatalogue = QStringLiteral("OverlayerTemplate.plist");
const QString kFilterCatalogue = QStringLiteral("FilterTemplate.plist");
const QString kTransitionCatalogue = QStringLiteral("TransitionTemplate.plist");
const QString kMaskCatalogue = QStringLiteral("PhotoMaskTemplate.plist");
const QString kMotionCatalogue = QStringLiteral("MotionEditTemplate.plist");
const QString kAnimationCache = QStringLiteral("animation.plist");

/** Catalogues are a few kilobytes; anything far larger is not one of ours. */
constexpr qint64 kMaximumCatalogueBytes = 8 * 1024 * 1024;

// Read and written only under g_plistInstanceLock; the test folder is used when the store is next
// made.
QMutex g_plistInstanceLock;
std::unique_ptr<QMPlistHelper> g_plistInstance;
QString g_testCatalogueFolder;

/**
 * The leading whole number of @p text, as a number reader of file names
 * does: blanks, an optional sign, digits; anything after them is ignored, no
 * digits give 0, and values beyond the 64-bit range are held at its ends.
 */
qint64 leadingInteger(const QString &text)
{
    // Example: " 42abc" gives 42, "-7" gives -7, "x1" gives 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        // This is the test value * 10 + digit > max, rearranged so it cannot overflow. With value
        // 922337203685477580 and digit 8, (max - 8) / 10 is 922337203685477579, so the next step
        // would pass the limit.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

template <typename List>
QMMaterialEntityPtr entityAt(const List &list, qint64 index)
{
    // Checked on the 64-bit index before narrowing, so a huge or negative index gives null rather
    // than wrapping.
    if (index < 0 || index >= list.size())
        return {};
    return list.at(qsizetype(index));
}

QString placeholderExtension(QMAVTrackCode trackCode)
{
    // Only these four codes have placeholder files; any other code gives an empty extension and so
    // an empty name.
    switch (trackCode) {
    case QMAVTrackCode::Text:
        return QStringLiteral("txt");
    case QMAVTrackCode::Filter:
        return QStringLiteral("filter");
    case QMAVTrackCode::Overlay:
        return QStringLiteral("layer");
    case QMAVTrackCode::Transition:
        return QStringLiteral("transition");
    default:
        return QString();
    }
}

} // namespace

QMPlistHelper &QMPlistHelper::instance()
{
    // The lock stays held while the constructor runs loadPlist, so a concurrent caller waits for
    // the loaded store instead of making a second one.
    QMutexLocker locker(&g_plistInstanceLock);
    if (!g_plistInstance) {
        const QString folder = g_testCatalogueFolder.isEmpty() ? defaultCatalogueFolder() : g_testCatalogueFolder;
        g_plistInstance.reset(new QMPlistHelper(folder));
    }
    return *g_plistInstance;
}

void QMPlistHelper::resetForTests(const QString &catalogueFolder)
{
    QMutexLocker locker(&g_plistInstanceLock);
    // References taken from instance() before this call point to the destroyed store and must not
    // be used.
    g_plistInstance.reset();
    g_testCatalogueFolder = catalogueFolder;
}

QString QMPlistHelper::defaultCatalogueFolder()
{
    return ResourceFolder::filePath(QStringLiteral("Templates"));
}

QString QMPlistHelper::placeholderFileName(QMAVTrackCode trackCode, qint64 index)
{
    const QString extension = placeholderExtension(trackCode);
    if (extension.isEmpty())
        return QString();
    // Index 3 of Text becomes "<Text's code>-3.txt", the form getItemWithFilePath splits apart.
    return QStringLiteral("%1-%2.%3").arg(trackCodeValue(trackCode)).arg(index).arg(extension);
}

QMPlistHelper::QMPlistHelper(const QString &catalogueFolder)
    : m_catalogueFolder(catalogueFolder)
{
    loadPlist();
}

QMPlistHelper::~QMPlistHelper() = default;

QList<QVariantMap> QMPlistHelper::readCatalogue(const QString &path)
{
    QList<QVariantMap> dictionaries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcModel).noquote() << "template catalogue: cannot read" << path << ":" << file.errorString();
        return dictionaries;
    }
    // Checked before reading, so an oversized file is refused without being loaded into memory.
    if (file.size() > kMaximumCatalogueBytes) {
        qCWarning(lcModel).noquote() << "template catalogue: too large, not read:" << path;
        return dictionaries;
    }
    QString error;
    const QVariant root = PropertyList::parse(file.read(kMaximumCatalogueBytes), &error);
    // Only a top-level array is taken; the parser's message is logged when it gave one.
    if (root.metaType().id() != QMetaType::QVariantList) {
        qCWarning(lcModel).noquote() << "template catalogue: not a list of templates:" << path
                                     << (error.isEmpty() ? QString() : QStringLiteral("(%1)").arg(error));
        return dictionaries;
    }
    const QVariantList entries = root.toList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A skipped entry gets no place in the list, so later templates move up: resource indexes
        // follow list positions, not file positions.
        if (entries.at(i).metaType().id() != QMetaType::QVariantMap) {
            qCWarning(lcModel).noquote() << "template catalogue: entry" << i << "of" << path
                                         << "is no dictionary and is left out";
            continue;
        }
        dictionaries.append(entries.at(i).toMap());
    }
    return dictionaries;
}

void QMPlistHelper::writePlaceholder(const QString &folder, const QString &name)
{
    // Written afresh at every start, replacing what is there. The file is empty,
    // so truncating it in place can leave nothing half-written: no temporary
    // file and no disk sync are needed for it to be replaced atomically.
    QFile file(QDir(folder).filePath(name));
    // Truncate creates or empties the file. A failure is only logged, and the template stays in
    // its list without a placeholder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qCWarning(lcModel).noquote() << "template store: cannot write the placeholder" << file.fileName();
}

void QMPlistHelper::loadPlist()
{
    const QDir catalogues(m_catalogueFolder);
    const QString placeholders = AppSettings::pathForSourceThumbDir();

    // Each list is cleared first, so a second loadPlist replaces the lists rather than appending
    // to them.
    m_textArray.clear();
    for (const QVariantMap &dictionary : readCatalogue(catalogues.filePath(kTextCatalogue))) {
        auto entity = QMReTextEntity::initWithDictionary(dictionary);
        // Taken from size() before the append, so the first template gets 0. The resource index,
        // the placeholder name and the list position therefore agree, which
        // getItemWithType_sourceIndex and getItemWithFilePath rely on.
        entity->setResourceIndex(m_textArray.size());
        writePlaceholder(placeholders, placeholderFileName(QMAVTrackCode::Text, m_textArray.size()));
        m_textArray.append(entity);
    }

    m_overLayerArray.clear();
    for (const QVariantMap &dictionary : readCatalogue(catalogues.filePath(kOverLayerCatalogue))) {
        auto entity = QMReOverLayerEntity::initWithDictionary(dictionary);
        entity->setResourceIndex(m_overLayerArray.size());
        writePlaceholder(placeholders, placeholderFileName(QMAVTrackCode::Overlay, m_overLayerArray.size()));
        m_overLayerArray.append(entity);
    }

    m_filterArray.clear();
    for (const QVariantMap &dictionary : readCatalogue(catalogues.filePath(kFilterCatalogue))) {
        auto entity = QMReFilterEntity::initWithDictionary(dictionary);
        entity->setResourceIndex(m_filterArray.size());
        writePlaceholder(placeholders, placeholderFileName(QMAVTrackCode::Filter, m_filterArray.size()));
        m_filterArray.append(entity);
    }

    m_transitionArray.clear();
    for (const QVariantMap &dictionary : readCatalogue(catalogues.filePath(kTransitionCatalogue))) {
        auto entity = QMReTransitionEntity::initWithDictionary(dictionary);
        entity->setResourceIndex(m_transitionArray.size());
        writePlaceholder(placeholders, placeholderFileName(QMAVTrackCode::Transition, m_transitionArray.size()));
        m_transitionArray.append(entity);
    }

    m_imageMaskArray.clear();
    // Masks and motions get no resource index and no placeholder.
    for (const QVariantMap &dictionary : readCatalogue(catalogues.filePath(kMaskCatalogue)))
        m_imageMaskArray.append(QMReMaskEntity::initWithDictionary(dictionary));

    AnimationList animations;
    const QString cache = animationCachePath();
    // With no cache the list starts empty until a fetch succeeds; a bad cache is logged by
    // readCatalogue and also leaves the list empty.
    if (QFileInfo::exists(cache)) {
        for (const QVariantMap &dictionary : readCatalogue(cache))
            animations.append(QMReAnimationEntity::initWithCacheDictionary(dictionary));
    }
    setAnimationArray(animations);

    m_imageMotionArray.clear();
    for (const QVariantMap &dictionary : readCatalogue(catalogues.filePath(kMotionCatalogue)))
        m_imageMotionArray.append(QMImageMotionEntity::initWithDictionary(dictionary));
}

QMMaterialEntityPtr QMPlistHelper::getItemWithType_sourceIndex(QMAVTrackCode trackCode, qint64 index) const
{
    // Animation is not among these codes; only getItemWithFilePath looks into the animation list.
    switch (trackCode) {
    case QMAVTrackCode::Text:
        return entityAt(m_textArray, index);
    case QMAVTrackCode::Filter:
        return entityAt(m_filterArray, index);
    case QMAVTrackCode::Overlay:
        return entityAt(m_overLayerArray, index);
    case QMAVTrackCode::Transition:
        return entityAt(m_transitionArray, index);
    default:
        return {};
    }
}

QMMaterialEntityPtr QMPlistHelper::getItemWithFilePath(const QString &path) const
{
    // Example: ".../srcthumb/4-12.txt" gives the stem "4-12" and the parts "4" and "12".
    QString stem = QFileInfo(path).fileName();
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps whole a name that merely starts with a dot.
    if (dot > 0)
        stem.truncate(dot);
    // Further parts are ignored: "4-12-copy" still gives 4 and 12.
    const QStringList parts = stem.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return {};
    const qint64 storedCode = leadingInteger(parts.at(0));
    const QMAVTrackCode trackCode =
        storedCode < 0 ? QMAVTrackCode::None : trackCodeFromValue(QMAVTrackCodeValue(storedCode));
    const qint64 index = leadingInteger(parts.at(1));
    if (trackCode == QMAVTrackCode::Animation)
        return entityAt(animationArray(), index);
    return getItemWithType_sourceIndex(trackCode, index);
}

qint64 QMPlistHelper::getFileListWithSourceName_withType(const QString &name, QMAVTrackCode trackCode) const
{
    if (trackCode == QMAVTrackCode::Text) {
        for (const auto &entity : m_textArray) {
            if (entity->title() == name)
                return entity->resourceIndex();
        }
    } else if (trackCode == QMAVTrackCode::Overlay) {
        for (const auto &entity : m_overLayerArray) {
            if (entity->sourceName() == name)
                return entity->resourceIndex();
        }
    }
    // A miss returns 0, the same value as a match on the first template.
    return 0;
}

namespace {

/** The titles @p key has in the program's languages, each table read once. */
QStringList titlesInEveryLanguage(const QString &key)
{
    // Filled on the first call only, skipping languages whose table does not load; later calls
    // read no files.
    static const QList<LanguageTables::Table> tables = [] {
        QList<LanguageTables::Table> read;
        for (const LanguageTables::Language &language : LanguageTables::languages())
            if (const auto table = LanguageTables::load(language.code))
                read.append(*table);
        return read;
    }();
    QStringList titles;
    for (const LanguageTables::Table &table : tables)
        if (const QString text = table.value(key); !text.isEmpty())
            titles.append(text);
    return titles;
}

} // namespace

qint64 QMPlistHelper::templateIndexOfItem(const QMAVBaseItemPtr &item) const
{
    // Tried as filter, then overlay, then rich text; a null item fails all three and gives -1.
    if (const auto filter = std::dynamic_pointer_cast<QMAVFilterItem>(item)) {
        for (qsizetype i = 0; i < m_filterArray.size(); ++i)
            if (m_filterArray.at(i) && int(m_filterArray.at(i)->filterType()) == filter->filterType())
                return i;
    } else if (const auto overlay = std::dynamic_pointer_cast<QMAVOverLayerItem>(item)) {
        for (qsizetype i = 0; i < m_overLayerArray.size(); ++i)
            if (m_overLayerArray.at(i) && m_overLayerArray.at(i)->sourceName() == overlay->sourceName())
                return i;
    } else if (const auto text = std::dynamic_pointer_cast<QMAVRichTextItem>(item)) {
        // The title as shown now, as stored, then as any language shows it.
        const auto matches = [&](const QMReTextEntityPtr &entity, int pass) {
            // Both passes demand the same background picture, so templates that share a title are
            // told apart by it.
            if (!entity || entity->textBgImageName() != text->bgImageName())
                return false;
            if (pass == 0)
                return entity->title() == text->title() || entity->storedTitle() == text->title();
            // The lower-cased stored title is the key into each language table.
            return titlesInEveryLanguage(entity->storedTitle().toLower()).contains(text->title());
        };
        // Pass 0 covers every template before pass 1 starts, so an exact title on a later template
        // wins over a translated title on an earlier one.
        for (int pass = 0; pass < 2; ++pass)
            for (qsizetype i = 0; i < m_textArray.size(); ++i)
                if (matches(m_textArray.at(i), pass))
                    return i;
    }
    return -1;
}

QString QMPlistHelper::getImageNameWithTransitionType(qint64 transitionType) const
{
    for (const auto &entity : m_transitionArray) {
        if (entity->transitionType() == transitionType)
            return entity->imageName();
    }
    return QString();
}

QString QMPlistHelper::placeholderPathWithType_sourceIndex(QMAVTrackCode trackCode, qint64 index) const
{
    // Checks that the template exists, so an index outside its list or a code without templates
    // gives an empty path.
    if (!getItemWithType_sourceIndex(trackCode, index))
        return QString();
    return QDir(AppSettings::pathForSourceThumbDir()).filePath(placeholderFileName(trackCode, index));
}

QMPlistHelper::AnimationList QMPlistHelper::animationArray() const
{
    // Getters return a copy taken under the lock, so callers hold a snapshot that later
    // replacements do not touch.
    QMutexLocker locker(&m_animationLock);
    return m_animationArray;
}

void QMPlistHelper::setAnimationArray(const AnimationList &animations)
{
    QMutexLocker locker(&m_animationLock);
    m_animationArray = animations;
}

QMPlistHelper::RetrimAnimationBlock QMPlistHelper::retrimAnimationBlock() const
{
    QMutexLocker locker(&m_animationLock);
    return m_retrimAnimationBlock;
}

void QMPlistHelper::setRetrimAnimationBlock(RetrimAnimationBlock block)
{
    QMutexLocker locker(&m_animationLock);
    m_retrimAnimationBlock = std::move(block);
}

// ---- Animation list from the web service ---------------------------------------------------

struct QMPlistHelper::AnimationFetch {
    // Callbacks hold it weakly and compare it with m_animationFetch to tell whether they still
    // belong to the current fetch.
    RetrimAnimationBlock block;
    AnimationFailureBlock failed;
};

QString QMPlistHelper::animationCachePath()
{
    return QDir(AppSettings::pathForSourceAnimation()).filePath(kAnimationCache);
}

void QMPlistHelper::loadAnimationValueWithBlock(RetrimAnimationBlock block, AnimationFailureBlock failed)
{
    auto fetch = std::make_shared<AnimationFetch>();
    fetch->failed = std::move(failed);
    // Without a block the fetch ends silently, and the stored retrim block becomes empty as well.
    if (block)
        fetch->block = std::move(block);
    setRetrimAnimationBlock(fetch->block);
    // This drops the last lasting reference to any earlier fetch, so that fetch's pending
    // callbacks find nothing and stop; its failure block is not called.
    m_animationFetch = fetch;
    std::weak_ptr<AnimationFetch> weak = fetch;
    // Runs on a later turn of the main loop, so this call returns at once.
    dispatchAsyncMain(QCoreApplication::instance(), [this, weak] {
        const auto fetch = weak.lock();
        if (!fetch || fetch != m_animationFetch)
            return; // superseded, or the store is gone
        if (CommSettings::apiUrl().isEmpty()) {
            endAnimationFetch(fetch, QStringLiteral("no web service address is set, so there is no animation catalogue"));
            return;
        }
        loadAnimationWithList_withPage({}, 1);
    });
}

void QMPlistHelper::loadAnimationWithList_withPage(const AnimationList &list, qint64 page)
{
    // Nothing is asked for when no fetch is under way, as after one has ended.
    const std::shared_ptr<AnimationFetch> fetch = m_animationFetch;
    if (!fetch)
        return;
    const QVariantMap parameters{
        {QStringLiteral("type"), 1001},
        {QStringLiteral("action"), QStringLiteral("get-elements")},
        {QStringLiteral("lang"), AppSettings::appLang()},
        {QStringLiteral("page"), page},
        {QStringLiteral("count"), kAnimationPageSize},
        {QStringLiteral("ver"), 2},
        {QStringLiteral("platform"), QStringLiteral("mac")},
    };
    std::weak_ptr<AnimationFetch> weak = fetch;
    QMHTTPClient::sharedClient().GETtWithUrl_withDictionary_withHeaders_withRerturn(
        CommSettings::apiUrl(), parameters, {},
        [this, weak, list, page](const QString &error, const QJsonObject &answer) {
            const auto fetch = weak.lock();
            // Answers for a superseded or ended fetch are dropped without calling either block.
            if (!fetch || fetch != m_animationFetch)
                return;
            if (!error.isEmpty()) {
                endAnimationFetch(fetch, QStringLiteral("page %1 failed: %2").arg(page).arg(error));
                return;
            }
            const QMAnimationCataloguePage answerPage = QMAnimationCataloguePage::parse(answer);
            if (!answerPage.error.isEmpty()) {
                endAnimationFetch(fetch, QStringLiteral("page %1 is no catalogue page: %2").arg(page).arg(answerPage.error));
                return;
            }
            for (const QString &reason : answerPage.leftOut)
                qCWarning(lcModel).noquote() << "animation catalogue: page" << page << "clip left out:" << reason;
            // Example: 100 clips on page 1 and 40 on page 2 give 140 clips when page 2 is the
            // last.
            AnimationList collected = list;
            collected.append(answerPage.clips);
            if (answerPage.isLastPage(page)) {
                // The list is set first, then the cache is written from it, then the fetch is
                // cleared before the block runs, so the block may start a new fetch. A failed
                // cache write is only logged.
                setAnimationArray(collected);
                saveAnimationLists();
                m_animationFetch.reset();
                qCInfo(lcModel).noquote() << "animation catalogue:" << collected.size() << "clips in" << page << "pages";
                if (fetch->block)
                    fetch->block(collected);
                return;
            }
            // Tested after the last-page check, so a catalogue ending exactly on page
            // kAnimationPageCap is taken, and page kAnimationPageCap + 1 is never asked for.
            if (page >= kAnimationPageCap) {
                endAnimationFetch(fetch, QStringLiteral("the catalogue goes on past %1 pages; the list is not taken")
                                             .arg(kAnimationPageCap));
                return;
            }
            loadAnimationWithList_withPage(collected, page + 1);
        });
}

void QMPlistHelper::endAnimationFetch(const std::shared_ptr<AnimationFetch> &fetch, const QString &failure)
{
    qCWarning(lcModel).noquote() << "animation catalogue:" << failure << "- the cached list stays";
    // Only the current fetch is cleared, so ending a stale one cannot cancel a newer one.
    if (fetch == m_animationFetch)
        m_animationFetch.reset();
    // Called after clearing, so the failure block may start a new fetch.
    if (fetch->failed)
        fetch->failed(failure);
}

bool QMPlistHelper::saveAnimationLists()
{
    QVariantList dictionaries;
    for (const QMReAnimationEntityPtr &clip : animationArray())
        dictionaries.append(clip->cacheDictionary());
    QString error;
    const QByteArray data = PropertyList::serialize(dictionaries, PropertyList::Format::Xml, &error);
    QSaveFile file(animationCachePath());
    // A serialize error stops before the file is opened. QSaveFile replaces the cache only on
    // commit, so any failure keeps the old cache.
    if (!error.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcModel).noquote() << "animation catalogue: cannot write the cache" << animationCachePath() << ":"
                                     << (error.isEmpty() ? file.errorString() : error);
        return false;
    }
    return true;
}
