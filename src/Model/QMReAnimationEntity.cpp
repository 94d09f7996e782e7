/*
 * Makes animation clip entries in two ways: from one web service JSON item, checked field by field
 * and refused with a reason, or from a cache dictionary through setValue_forKey. cacheDictionary
 * writes the entries back for the cache file. The shown name and the local preview path both look
 * up the lower-cased name stem in the language tables. The path also passes through safeFileStem,
 * so it stays one file name inside the Animation folder.
 */
#include "Model/QMReAnimationEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Engine/Comm/QMHTTPClient.h"
#include "Model/QMCatalogueValue.h"
#include "Utils/AppSettings.h"
#include "Utils/ToolString.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>

#include <cmath>

namespace {
// Stems are cut until both limits hold, counting UTF-16 units against the first and UTF-8 bytes
// against the second.
constexpr int kMaxStemCharacters = 120;
constexpr int kMaxStemBytes = 200;
/** The largest whole number a JSON double holds exactly. */
constexpr double kMaxExactInteger = 9007199254740992.0;

/** A whole, non-negative JSON number up to @p maximum; nothing for any other value. */
std::optional<qint64> wholeNumber(const QJsonValue &value, double maximum)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Example: 1920 gives 1920; 12.5, -1 or a string give nothing.
    if (!std::isfinite(number) || number < 0 || number > maximum || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}
} // namespace

QMReAnimationEntity::QMReAnimationEntity() = default;

std::shared_ptr<QMReAnimationEntity> QMReAnimationEntity::initWithCacheDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMReAnimationEntity>();
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

std::shared_ptr<QMReAnimationEntity> QMReAnimationEntity::initWithDictionary(const QJsonObject &item, QString *why)
{
    // Stores the reason only when the caller asked for one, and returns null.
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::shared_ptr<QMReAnimationEntity>();
    };
    const QJsonValue nameValue = item.value(QLatin1String("name"));
    if (!nameValue.isString())
        return refuse(QStringLiteral("its \"name\" is no text"));
    // Control characters (a NUL among them) never name a clip: they go here,
    // so the name kept, cached and shown is the one the file is named after.
    QString name = nameValue.toString();
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    // The name must leave a non-empty stem once sanitized: "  .mp4" has the stem "  ", which
    // trimming empties, so it is refused.
    if (safeFileStem(QFileInfo(name).completeBaseName()).isEmpty())
        return refuse(QStringLiteral("its name \"%1\" gives no file name").arg(name));
    const QJsonValue file = item.value(QLatin1String("file"));
    if (!file.isString())
        return refuse(QStringLiteral("its \"file\" is no text"));
    QString unfetchable;
    // Parsed strictly; isFetchableUrl decides, and its reason goes into the refusal.
    if (!QMHTTPClient::isFetchableUrl(QUrl(file.toString(), QUrl::StrictMode), &unfetchable))
        return refuse(QStringLiteral("its file address is refused: %1").arg(unfetchable));

    auto entity = std::make_shared<QMReAnimationEntity>();
    entity->m_sourceName = name;
    entity->m_downFileUrl = file.toString();

    // A bad thumbnail address only costs the picture.
    const QJsonValue thumbnails = item.value(QLatin1String("thumbnails"));
    if (thumbnails.isObject()) {
        const QJsonValue small = thumbnails.toObject().value(QLatin1String("small"));
        if (small.isString() && QMHTTPClient::isFetchableUrl(QUrl(small.toString(), QUrl::StrictMode)))
            entity->m_smallThumbnailPath = small.toString();
    }

    // A missing meta object reads as empty, so the format becomes "0x0" and the byte count -1.
    const QJsonObject meta = item.value(QLatin1String("meta")).toObject();
    const qint64 width = wholeNumber(meta.value(QLatin1String("width")), 1e6).value_or(0);
    const qint64 height = wholeNumber(meta.value(QLatin1String("height")), 1e6).value_or(0);
    // The int casts are exact because wholeNumber caps width and height at one million.
    entity->m_videoFormat = QString::asprintf("%dx%d", int(width), int(height));
    const auto size = wholeNumber(meta.value(QLatin1String("size")), kMaxExactInteger);
    // -1 marks an unknown size in m_byteCount, while the shown size text is formed from 0.
    entity->m_byteCount = size.value_or(-1);
    entity->m_videoSize = ToolString::formatSizeFromByte(size.value_or(0));
    return entity;
}

QString QMReAnimationEntity::safeFileStem(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString stem;
    stem.reserve(name.size());
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        // Control and format characters are dropped, and the refused path characters become "_",
        // so "a/b:c" gives "a_b_c".
        if (category == QChar::Other_Control || category == QChar::Other_Format || c.unicode() == 0)
            continue;
        stem.append(refused.contains(c) ? QLatin1Char('_') : c);
    }
    auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    // Leading and trailing dots and blanks go, so the stem cannot be "." or "..", nor start with a
    // dot.
    while (!stem.isEmpty() && trimmable(stem.front()))
        stem.remove(0, 1);
    while (!stem.isEmpty() && trimmable(stem.back()))
        stem.chop(1);
    auto chopOne = [&stem] {
        stem.chop(1);
        // If the cut leaves a lone high surrogate, it goes too, so no half character is kept.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    };
    // Each pass removes at least one unit, so the loop ends. The stem may end on a dot or blank
    // after cutting, which is why it is trimmed a second time.
    while (stem.size() > kMaxStemCharacters || stem.toUtf8().size() > kMaxStemBytes)
        chopOne();
    while (!stem.isEmpty() && trimmable(stem.back()))
        stem.chop(1);
    return stem;
}

QVariantMap QMReAnimationEntity::cacheDictionary() const
{
    QVariantMap dictionary;
    auto put = [&dictionary](const QString &key, const QString &value) {
        // Empty strings are left out of the cache; the flag and the index are always written.
        if (!value.isEmpty())
            dictionary.insert(key, value);
    };
    // The shown name from sourceName() is stored, not m_sourceName, so a translated name goes into
    // the cache.
    put(QMAVCatalogueKeys::sourceName, sourceName());
    put(QMAVCatalogueKeys::downFileUrl, m_downFileUrl);
    put(QMAVCatalogueKeys::videoFormat, m_videoFormat);
    put(QMAVCatalogueKeys::videoSize, m_videoSize);
    put(QMAVCatalogueKeys::smallThumbnailPath, m_smallThumbnailPath);
    put(QMAVCatalogueKeys::duration, m_duration);
    dictionary.insert(QMAVCatalogueKeys::checkLocalFile, checkLocalFile());
    put(QMAVCatalogueKeys::title, title());
    put(QMAVCatalogueKeys::imageName, imageName());
    put(QMAVCatalogueKeys::previewPath, previewPath());
    dictionary.insert(QMAVCatalogueKeys::resourceIndex, resourceIndex());
    return dictionary;
}

QString QMReAnimationEntity::sourceName() const
{
    const QString stem = QFileInfo(m_sourceName).completeBaseName();
    const QString text = AppSettings::GetAppLang(stem.toLower());
    // isNull, not isEmpty: a text that exists but is empty is returned as it is, and only a
    // missing text falls back to the stored name.
    return text.isNull() ? m_sourceName : text;
}

bool QMReAnimationEntity::checkLocalFile() const
{
    const QString path = previewPath();
    // True only when the path names an existing regular file, not a folder.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString QMReAnimationEntity::previewPath() const
{
    // The clip's file is named after its shown name, or the stored name without
    // its extension when no language has a text for it (Heart.mp4 stays
    // Heart.mp4). The names come from the service or a language table: they
    // are made into one safe file name, so the file never lies outside the folder.
    const QString stem = QFileInfo(m_sourceName).completeBaseName();
    const QString text = AppSettings::GetAppLang(stem.toLower());
    const QString name = safeFileStem(text.isNull() ? stem : text);
    if (name.isEmpty())
        return QString();
    return QDir(AppSettings::pathForSourceAnimation()).filePath(name + QStringLiteral(".mp4"));
}

bool QMReAnimationEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    QString *field = nullptr;
    if (key == QMAVCatalogueKeys::sourceName)
        field = &m_sourceName;
    else if (key == QMAVCatalogueKeys::downFileUrl)
        field = &m_downFileUrl;
    else if (key == QMAVCatalogueKeys::videoFormat)
        field = &m_videoFormat;
    else if (key == QMAVCatalogueKeys::videoSize)
        field = &m_videoSize;
    else if (key == QMAVCatalogueKeys::smallThumbnailPath)
        field = &m_smallThumbnailPath;
    else if (key == QMAVCatalogueKeys::duration)
        field = &m_duration;
    else if (key == QMAVCatalogueKeys::checkLocalFile)
        return QMCatalogueValue::flag(value).has_value();
    if (!field)
        return QMMaterialEntity::setValue_forKey(value, key);
    if (const auto text = QMCatalogueValue::text(value)) {
        *field = *text;
        return true;
    }
    // A value that is not text leaves the field as it was and reports false.
    refuse(key, value);
    return false;
}
