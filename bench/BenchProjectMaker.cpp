/*
 * Builds editor project files for benchmarks in two ways. makeProject reads a JSON description and
 * checks every entry through a Fields reader that keeps only the first error. It creates
 * main-track clips back to back and the other items at their given starts, then places all items
 * on draft tracks, turns those into track models and saves them through the track manager.
 * padArchive loads a saved keyed archive and appends placeholder objects up to a requested count,
 * referencing every other one from the track list. It writes the tree back out with
 * BinaryPlistWriter, which numbers nodes as it walks them.
 */
#include "BenchProjectMaker.h"

#include "BenchItemTiming.h"

#include "Engine/AVEditor/QMAVAssetProbe.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Model/QMPlistHelper.h"
#include "Platform/PropertyList.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackManager.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <cstdlib>
#include <cstring>

namespace {

// Rounds to the nearest tick of kEngineTimescale; e.g. 1.5 s becomes llround(1.5 *
// kEngineTimescale) ticks.
CMTime toTime(double seconds)
{
    return CMTimeMake(int64_t(std::llround(seconds * kEngineTimescale)), kEngineTimescale);
}

/** Reads one object of the description; the first fault wins and names its place. */
class Fields
{
public:
    // error may be null; faults are then reported only through the return values.
    Fields(const QJsonObject &object, QString place, QString *error)
        : m_object(object), m_place(std::move(place)), m_error(error)
    {
    }

    bool allowOnly(const QStringList &keys)
    {
        // Every key of the object must be among keys; the message lists the allowed ones.
        for (const QString &key : m_object.keys())
            if (!keys.contains(key))
                return fail(QStringLiteral("%1: unknown key \"%2\" (known: %3)").arg(m_place, key, keys.join(", ")));
        return true;
    }

    std::optional<double> number(const QString &key, double fallback, double minimum, double maximum)
    {
        // An absent key yields fallback without any range check; a present one must be a finite
        // JSON number from minimum to maximum inclusive, so null or a text fails.
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return fallback;
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            fail(QStringLiteral("%1.%2: a number is needed").arg(m_place, key));
            return std::nullopt;
        }
        const double v = value.toDouble();
        if (v < minimum || v > maximum) {
            fail(QStringLiteral("%1.%2: %3 is outside %4 to %5").arg(m_place, key).arg(v).arg(minimum).arg(maximum));
            return std::nullopt;
        }
        return v;
    }

    std::optional<int> integer(const QString &key, int fallback, int minimum, int maximum)
    {
        // Range checking goes through number(), so the limits are inclusive; 2.0 passes as 2 and
        // 2.5 is refused.
        const auto v = number(key, fallback, minimum, maximum);
        if (!v)
            return std::nullopt;
        if (*v != std::floor(*v)) {
            fail(QStringLiteral("%1.%2: a whole number is needed").arg(m_place, key));
            return std::nullopt;
        }
        return int(*v);
    }

    std::optional<QString> text(const QString &key, bool required)
    {
        const QJsonValue value = m_object.value(key);
        // An optional absent key gives an empty text; a required absent key fails with "missing",
        // and any non-text value fails with "a text is needed".
        if (value.isUndefined() && !required)
            return QString();
        if (!value.isString()) {
            fail(QStringLiteral("%1.%2: %3").arg(m_place, key,
                                                  value.isUndefined() ? QStringLiteral("missing")
                                                                      : QStringLiteral("a text is needed")));
            return std::nullopt;
        }
        return value.toString();
    }

    /** An existing media file, as an absolute path. */
    std::optional<QString> mediaFile(const QString &key)
    {
        const auto path = text(key, true);
        if (!path)
            return std::nullopt;
        const QFileInfo file(*path);
        // isFile() is false for directories and missing paths; a relative path is resolved against
        // the working directory.
        if (!file.isFile()) {
            fail(QStringLiteral("%1.%2: no such file: %3").arg(m_place, key, *path));
            return std::nullopt;
        }
        return file.absoluteFilePath();
    }

    bool has(const QString &key) const { return m_object.contains(key); }
    const QJsonObject &object() const { return m_object; }
    const QString &place() const { return m_place; }

    bool fail(const QString &message)
    {
        // Only the first failure is kept, so later checks cannot overwrite its message; fail()
        // always returns false, so callers can return it directly.
        if (m_error && m_error->isEmpty())
            *m_error = message;
        return false;
    }

private:
    QJsonObject m_object;
    QString m_place;
    QString *m_error;
};

/** The entries of a list of the description, each an object. */
std::optional<QList<QJsonObject>> entries(const QJsonObject &projectDescription, const QString &key, QString *error)
{
    // A missing list counts as an empty one, not an error; any element that is not an object stops
    // the read, with its index in the message.
    const QJsonValue value = projectDescription.value(key);
    QList<QJsonObject> result;
    if (value.isUndefined())
        return result;
    if (!value.isArray()) {
        *error = QStringLiteral("%1: a list is needed").arg(key);
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array[i].isObject()) {
            *error = QStringLiteral("%1[%2]: an object is needed").arg(key).arg(i);
            return std::nullopt;
        }
        result << array[i].toObject();
    }
    return result;
}

bool isStill(const QString &path)
{
    // A file the probe cannot read counts as not still, so it takes the video path, where the
    // item's asset check reports it.
    const QMAVAssetInfo info = QMAVAssetProbe::probe(path);
    return info.valid && info.isStill;
}

/** The tracks of a generated project before they become the project. */
struct TrackDraft
{
    QMAVTrackCode code;
    QList<QMAVBaseItemPtr> items;
};

/** Puts @p item on the first track of its code it does not overlap, or on a new track. */
void place(QList<TrackDraft> &tracks, const QMAVBaseItemPtr &item)
{
    // The main-video track takes every main item regardless of overlap, since main clips are
    // already laid end to end. Other codes need a track where no item's insert range intersects
    // this one with a positive duration.
    const QMAVTrackCode code = item->trackCode();
    const CMTimeRange range = item->insertRange();
    for (TrackDraft &track : tracks) {
        if (track.code != code)
            continue;
        bool free = code == QMAVTrackCode::MainVideo; // the main track is one sequence
        if (!free) {
            free = true;
            for (const QMAVBaseItemPtr &other : std::as_const(track.items)) {
                const CMTimeRange overlap = CMTimeRangeGetIntersection(range, other->insertRange());
                // Ranges that only touch do not overlap: [0, 5) and [5, 8) intersect with zero
                // duration, so both go on one track.
                if (overlap.duration.value > 0)
                    free = false;
            }
        }
        if (free) {
            track.items.append(item);
            return;
        }
    }
    // With no free track of the code, a new one goes after all existing drafts.
    tracks.append(TrackDraft{code, {item}});
}

bool applyRange(QMAVBaseItem &item, Fields &fields, double start, double inSeconds)
{
    // The default length is the item's current time range, so callers set that range before
    // calling.
    const double defaultLength = CMTimeGetSeconds(item.timeRange().duration);
    const auto length = fields.number(QStringLiteral("length"), defaultLength, 0.0, 3600000.0);
    if (!length)
        return false;
    // number() accepts 0, but a zero length is refused here.
    if (!(*length > 0))
        return fields.fail(QStringLiteral("%1: the item would have no length").arg(fields.place()));
    // A clip cannot last past the end of its file (half a frame of rounding allowed).
    const double available = CMTimeGetSeconds(item.duration()) - inSeconds / item.speed();
    // available is the file's duration less the in point divided by speed; e.g. 10 − 4/2 = 8 s, so
    // 8.01 s passes within the 1/60 s tolerance and 8.02 s fails. Items without a timed source
    // skip this check.
    if (item.hasTimedSource() && *length > available + 0.5 / 30.0)
        return fields.fail(QStringLiteral("%1.length: %2 s is past the end of the file (%3 s left)")
                               .arg(fields.place())
                               .arg(*length)
                               .arg(std::max(available, 0.0)));
    // The source range starts at in/speed and lasts length; if either setter refuses, the entry
    // fails.
    if (!item.setStartTime(toTime(start))
        || !item.setTimeRange(CMTimeRange{toTime(inSeconds / item.speed()), toTime(*length)}))
        return fields.fail(QStringLiteral("%1: the times are out of range").arg(fields.place()));
    return true;
}

// A binary property list of the tree @p root, every node its own object. The
// bench writes archives of millions of entries, which libplist's writer takes
// minutes over (it looks every node up among those already written).
class BinaryPlistWriter
{
public:
    // add() numbers objects depth-first with the root first, which is why the trailer's top object
    // is 0. Each object is encoded after the previous one while its start offset is recorded; the
    // offset table follows, then the trailer.
    QByteArray write(plist_t root)
    {
        add(root);
        const quint64 count = m_objects.size();
        // References take 1 byte for up to 255 objects, 2 for up to 65535, and otherwise 4.
        const int refSize = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : 4;
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(count);
        for (const Object &object : m_objects) {
            offsets.push_back(quint64(out.size()));
            encode(object, refSize, out);
        }
        const quint64 tableOffset = quint64(out.size());
        // Offset width depends on where the table starts: up to 0xFFFF takes 2 bytes, up to
        // 0xFFFFFFFF takes 4, and beyond that 8.
        const int offsetSize = tableOffset <= 0xFFFF ? 2 : tableOffset <= 0xFFFFFFFFu ? 4 : 8;
        for (quint64 offset : offsets)
            bigEndian(offset, offsetSize, out);
        // Trailer: six zero bytes, the two widths, then the object count, top object index and
        // table offset as 8-byte values.
        QByteArray trailer(6, '\0');
        trailer += char(offsetSize);
        trailer += char(refSize);
        out += trailer;
        bigEndian(count, 8, out);
        bigEndian(0, 8, out);
        bigEndian(tableOffset, 8, out);
        return out;
    }

private:
    // One entry of the output for each node, plus one for each dictionary key, since keys are
    // written as separate text objects.
    struct Object
    {
        plist_t node = nullptr;
        QByteArray key;             // a dictionary key, when node is null
        std::vector<quint64> refs;  // arrays: elements; dictionaries: keys, then values
    };

    // Writes the low bytes of value, most significant first; e.g. 300 in 2 bytes gives 0x01 0x2C.
    static void bigEndian(quint64 value, int bytes, QByteArray &out)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xFF);
    }

    // Counts below 15 go into the low four bits beside the type. Larger ones set those bits to
    // 0x0F and follow as an integer object of 1, 2, 4 or 8 bytes; e.g. 300 gives the type byte
    // with 0x0F, then 0x11, then 0x01 0x2C.
    static void marker(int type, quint64 count, QByteArray &out)
    {
        if (count < 15) {
            out += char((type << 4) | int(count));
            return;
        }
        out += char((type << 4) | 0x0F);
        const int power = count <= 0xFF ? 0 : count <= 0xFFFF ? 1 : count <= 0xFFFFFFFFu ? 2 : 3;
        out += char(0x10 | power);
        bigEndian(count, 1 << power, out);
    }

    // Pure ASCII is written as bytes with its byte count. Anything else is converted to UTF-16 and
    // written as big-endian 16-bit units counted in units, so a character outside the basic plane
    // counts twice.
    static void text(const QByteArray &utf8, QByteArray &out)
    {
        bool ascii = true;
        for (char c : utf8)
            ascii = ascii && uchar(c) < 0x80;
        if (ascii) {
            marker(0x5, quint64(utf8.size()), out);
            out += utf8;
            return;
        }
        const QString wide = QString::fromUtf8(utf8);
        marker(0x6, quint64(wide.size()), out);
        for (QChar c : wide)
            bigEndian(c.unicode(), 2, out);
    }

    quint64 add(plist_t node)
    {
        // The node's index is taken before its children are added, so parents precede children.
        const quint64 index = m_objects.size();
        m_objects.push_back(Object{node, {}, {}});
        std::vector<quint64> refs;
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            plist_array_iter iter = nullptr;
            plist_array_new_iter(node, &iter);
            for (plist_t item = nullptr;;) {
                plist_array_next_item(node, iter, &item);
                if (!item)
                    break;
                refs.push_back(add(item));
            }
            free(iter);
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            std::vector<quint64> values;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char *key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                // Iteration ends when either the key or the value comes back null; the key string
                // is freed on every path because the loop owns it.
                if (!key || !value) {
                    free(key);
                    break;
                }
                // Each key becomes its own object at once, and its value's subtree is added right
                // after, so indexes run key, value subtree, next key.
                refs.push_back(m_objects.size());
                m_objects.push_back(Object{nullptr, QByteArray(key), {}});
                free(key);
                values.push_back(add(value));
            }
            free(iter);
            // Dictionaries keep all key references first, then all value references, in matching
            // order.
            refs.insert(refs.end(), values.begin(), values.end());
        }
        // The refs are stored by index at the end because the recursive add() calls grow
        // m_objects, which may move its elements and would invalidate a reference held across
        // them.
        m_objects[size_t(index)].refs = std::move(refs);
        return index;
    }

    static void encode(const Object &object, int refSize, QByteArray &out)
    {
        // Key objects carry no node and are written as text.
        if (!object.node) {
            text(object.key, out);
            return;
        }
        plist_t node = object.node;
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            out += char(value ? 0x09 : 0x08);
            break;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Unsigned integers are always written in 8 bytes, whatever their value.
            out += char(0x13);
            bigEndian(value, 8, out);
            break;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            quint64 bits = 0;
            // The double's bits are copied unchanged and written big-endian.
            std::memcpy(&bits, &value, sizeof bits);
            out += char(0x23);
            bigEndian(bits, 8, out);
            break;
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char *chars = plist_get_string_ptr(node, &length);
            text(QByteArray(chars, qsizetype(length)), out);
            break;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            marker(0x4, length, out);
            out += QByteArray(bytes, qsizetype(length));
            break;
        }
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            // UIDs use the smallest of 1, 2, 4 or 8 bytes; e.g. 300 becomes 0x81 0x01 0x2C.
            const int bytes = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFFu ? 4 : 8;
            out += char(0x80 | (bytes - 1));
            bigEndian(value, bytes, out);
            break;
        }
        case PLIST_ARRAY:
            marker(0xA, object.refs.size(), out);
            for (quint64 ref : object.refs)
                bigEndian(ref, refSize, out);
            break;
        case PLIST_DICT:
            // The dictionary count is the number of pairs, half of refs.
            marker(0xD, object.refs.size() / 2, out);
            for (quint64 ref : object.refs)
                bigEndian(ref, refSize, out);
            break;
        default:
            out += char(0x00); // null: no kind of a keyed archive comes here
            break;
        }
    }

    std::vector<Object> m_objects;
};

} // namespace

// Reads the file, requires a JSON object at the top level and hands it to the other overload. Read
// and parse faults name the path, and a parse fault also gives its offset.
bool BenchProjectMaker::makeProject(const QString &descriptionPath, const QString &outPath, QString *error)
{
    QFile file(descriptionPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(descriptionPath, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1 is no JSON: %2 at offset %3")
                     .arg(descriptionPath, parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("%1: the description must be a JSON object").arg(descriptionPath);
        return false;
    }
    return makeProject(document.object(), outPath, error);
}

bool BenchProjectMaker::makeProject(const QJsonObject &projectDescription, const QString &outPath, QString *error)
{
    // Cleared first because Fields::fail() only writes into an empty error, so a message left over
    // from before would hide every new fault.
    error->clear();
    Fields root(projectDescription, QStringLiteral("description"), error);
    if (!root.allowOnly({"ratio", "main", "layers", "audio", "texts", "filters", "overlays"}))
        return false;
    // The ratio defaults to 0 and must be a whole number from 0 to 4.
    const auto ratio = root.integer(QStringLiteral("ratio"), 0, 0, 4);
    if (!ratio)
        return false;

    QMTrackManager &manager = QMTrackManager::trackManager();
    // The new project and edit ratio are set before any entry is read, and they stay set whether
    // or not the description later fails.
    manager.openNewProjectWithRatioType(*ratio);
    QMAVDefaultSettings::SetEditFrameRatio(*ratio);
    QList<TrackDraft> tracks;
    // Drafts start with the default tracks in their order, so items fill those before any new
    // track is added.
    for (const QMTrackModelPtr &track : QMTimelineEdits::defaultTracks())
        tracks.append(TrackDraft{track->trackCode(), {}});
    std::vector<QMAVBaseItemPtr> items;

    // Main track: clips one after the other.
    const auto mains = entries(projectDescription, QStringLiteral("main"), error);
    if (!mains)
        return false;
    double mainEnd = 0.0;
    // Each main clip starts at mainEnd, the end of the previous one.
    for (qsizetype i = 0; i < mains->size(); ++i) {
        Fields fields((*mains)[i], QStringLiteral("main[%1]").arg(i), error);
        if (!fields.allowOnly({"path", "in", "length", "speed", "transition"}))
            return false;
        const auto path = fields.mediaFile(QStringLiteral("path"));
        const auto in = fields.number(QStringLiteral("in"), 0.0, 0.0, 3600000.0);
        const auto speed = fields.number(QStringLiteral("speed"), 1.0, QMAVBaseItem::kMinimumSpeed,
                                         QMAVBaseItem::kMaximumSpeed);
        const auto transition = fields.integer(QStringLiteral("transition"), 0, 0, 1 << 30);
        if (!path || !in || !speed || !transition)
            return false;
        if (*transition != QMAVEffectCodes::TransitionNone && !QMAVEffectCodes::isKnownTransition(*transition))
            return fields.fail(QStringLiteral("%1.transition: %2 is not a transition code").arg(fields.place()).arg(*transition));
        std::shared_ptr<QMAVMainItem> item;
        // Stills become photo items and everything else becomes video items, both placed at
        // mainEnd.
        if (isStill(*path))
            item = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(*path), toTime(mainEnd));
        else
            item = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(*path), toTime(mainEnd));
        if (!item->asset().valid)
            return fields.fail(QStringLiteral("%1.path: not a readable media file: %2").arg(fields.place(), *path));
        // The speed is set before the range because the in point and default length below are
        // divided by it.
        QMAVItemTimingAccess::updateSpeed(*item, *speed);
        // Items without a timed source ignore in.
        const double inSeconds = item->hasTimedSource() ? *in : 0.0;
        if (item->hasTimedSource()) {
            // By default the rest of the file at the clip's speed.
            const double rest = CMTimeGetSeconds(item->duration()) - inSeconds / *speed;
            // An in point at or past the end fails here only when no length is given; with a
            // length, applyRange's end-of-file check decides.
            if (!fields.has(QStringLiteral("length")) && !(rest > 0))
                return fields.fail(QStringLiteral("%1.in: past the end of the file").arg(fields.place()));
            // A negative rest is clamped to 0 until applyRange sets the real range.
            item->setTimeRange(CMTimeRange{toTime(0), toTime(std::max(rest, 0.0))});
        }
        if (!applyRange(*item, fields, mainEnd, inSeconds))
            return false;
        item->updateTransitionType(*transition);
        // The end is read after applyRange, so the next clip follows the range actually set.
        mainEnd = CMTimeGetSeconds(item->endTime());
        items.push_back(item);
    }

    const auto layers = entries(projectDescription, QStringLiteral("layers"), error);
    if (!layers)
        return false;
    for (qsizetype i = 0; i < layers->size(); ++i) {
        Fields fields((*layers)[i], QStringLiteral("layers[%1]").arg(i), error);
        if (!fields.allowOnly({"path", "start", "length", "frame"}))
            return false;
        const auto path = fields.mediaFile(QStringLiteral("path"));
        const auto start = fields.number(QStringLiteral("start"), 0.0, 0.0, 3600000.0);
        if (!path || !start)
            return false;
        std::shared_ptr<QMAVBaseStackItem> item;
        if (isStill(*path))
            item = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(*path), toTime(*start));
        else
            item = QMAVVideoStackItem::initWithAssetURL_atTime(QUrl::fromLocalFile(*path), toTime(*start));
        if (!item->asset().valid)
            return fields.fail(QStringLiteral("%1.path: not a readable media file: %2").arg(fields.place(), *path));
        // Layers get no in point: they play from their file's start.
        if (!applyRange(*item, fields, *start, 0.0))
            return false;
        // frame is optional; when given, it must be an array of exactly four finite numbers with
        // width and height above 0.
        if (fields.has(QStringLiteral("frame"))) {
            const QJsonValue frame = fields.object().value(QStringLiteral("frame"));
            const QJsonArray values = frame.toArray();
            bool numbers = frame.isArray() && values.size() == 4;
            for (const QJsonValue &v : values)
                numbers = numbers && v.isDouble() && std::isfinite(v.toDouble());
            if (!numbers || !(values[2].toDouble() > 0) || !(values[3].toDouble() > 0))
                return fields.fail(QStringLiteral("%1.frame: four numbers [x, y, w, h] with w and h above 0 are needed")
                                       .arg(fields.place()));
            item->setFrame(QRectF(values[0].toDouble(), values[1].toDouble(), values[2].toDouble(),
                                  values[3].toDouble()));
        }
        items.push_back(item);
    }

    const auto sounds = entries(projectDescription, QStringLiteral("audio"), error);
    if (!sounds)
        return false;
    for (qsizetype i = 0; i < sounds->size(); ++i) {
        Fields fields((*sounds)[i], QStringLiteral("audio[%1]").arg(i), error);
        if (!fields.allowOnly({"path", "start"}))
            return false;
        const auto path = fields.mediaFile(QStringLiteral("path"));
        const auto start = fields.number(QStringLiteral("start"), 0.0, 0.0, 3600000.0);
        if (!path || !start)
            return false;
        auto item = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(*path), toTime(*start));
        // Audio entries take no length, so the item keeps its own range; a file without sound is
        // refused.
        if (!item->asset().valid || !item->containAudio())
            return fields.fail(QStringLiteral("%1.path: no sound in %2").arg(fields.place(), *path));
        items.push_back(item);
    }

    const auto texts = entries(projectDescription, QStringLiteral("texts"), error);
    if (!texts)
        return false;
    // The template catalogue is loaded only when there are titles to make.
    const auto templates = texts->isEmpty() ? QList<QMReTextEntityPtr>() : QMPlistHelper::instance().textArray();
    for (qsizetype i = 0; i < texts->size(); ++i) {
        Fields fields((*texts)[i], QStringLiteral("texts[%1]").arg(i), error);
        if (!fields.allowOnly({"template", "start", "length", "text"}))
            return false;
        const auto index = fields.integer(QStringLiteral("template"), 0, 0, 1 << 30);
        const auto start = fields.number(QStringLiteral("start"), 0.0, 0.0, 3600000.0);
        const auto text = fields.text(QStringLiteral("text"), false);
        if (!index || !start || !text)
            return false;
        // The template index must fall within the catalogue; e.g. with 12 templates, index 12
        // fails.
        if (*index >= templates.size())
            return fields.fail(QStringLiteral("%1.template: %2 is not a text template (the catalogue has %3)")
                                   .arg(fields.place())
                                   .arg(*index)
                                   .arg(templates.size()));
        const QMReTextEntityPtr &entity = templates[*index];
        auto item = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
            entity->title(), entity->textBgImageName(), entity->textArray(), toTime(*start));
        const auto layersOfTitle = item->textArray();
        // Only the first text layer of the title takes the given text, and only when the key is
        // present; an explicit empty text still replaces it.
        if (fields.has(QStringLiteral("text")) && !layersOfTitle.isEmpty())
            layersOfTitle.first()->setText(*text);
        if (!applyRange(*item, fields, *start, 0.0))
            return false;
        items.push_back(item);
    }

    const auto filters = entries(projectDescription, QStringLiteral("filters"), error);
    if (!filters)
        return false;
    for (qsizetype i = 0; i < filters->size(); ++i) {
        Fields fields((*filters)[i], QStringLiteral("filters[%1]").arg(i), error);
        if (!fields.allowOnly({"type", "start", "length"}))
            return false;
        const auto type = fields.integer(QStringLiteral("type"), 0, 0, 1 << 30);
        const auto start = fields.number(QStringLiteral("start"), 0.0, 0.0, 3600000.0);
        if (!type || !start)
            return false;
        // FilterNone is accepted as well as any known filter code.
        if (*type != QMAVEffectCodes::FilterNone && !QMAVEffectCodes::isKnownFilter(*type))
            return fields.fail(QStringLiteral("%1.type: %2 is not a filter code").arg(fields.place()).arg(*type));
        auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QString(), *type, toTime(*start));
        if (!applyRange(*item, fields, *start, 0.0))
            return false;
        items.push_back(item);
    }

    const auto overlays = entries(projectDescription, QStringLiteral("overlays"), error);
    if (!overlays)
        return false;
    for (qsizetype i = 0; i < overlays->size(); ++i) {
        Fields fields((*overlays)[i], QStringLiteral("overlays[%1]").arg(i), error);
        if (!fields.allowOnly({"source", "start", "length"}))
            return false;
        const auto source = fields.text(QStringLiteral("source"), false);
        const auto start = fields.number(QStringLiteral("start"), 0.0, 0.0, 3600000.0);
        if (!source || !start)
            return false;
        // An empty source is allowed; a nonempty one must name a known overlay.
        if (!source->isEmpty() && !QMAVEffectCodes::isKnownOverlay(*source))
            return fields.fail(QStringLiteral("%1.source: \"%2\" is not an overlay (known: %3)")
                                   .arg(fields.place(), *source, QMAVEffectCodes::overlays().join(", ")));
        auto item = QMAVOverLayerItem::initWithSourceName_atTime(*source, toTime(*start));
        if (!applyRange(*item, fields, *start, 0.0))
            return false;
        items.push_back(item);
    }

    // Everything is valid: onto the tracks and into the composition, as the timeline does.
    for (const QMAVBaseItemPtr &item : items)
        place(tracks, item);
    QList<QMTrackModelPtr> project;
    for (const TrackDraft &track : std::as_const(tracks))
        project.append(std::make_shared<QMTrackModel>(track.code, project.size(), track.items));
    // The whole track list replaces the current one before the project is saved to the absolute
    // form of outPath.
    manager.edits().replaceTracks(project);
    if (!manager.saveCurrentVallueWithFilePath(QFileInfo(outPath).absoluteFilePath())) {
        *error = QStringLiteral("cannot write the project %1").arg(outPath);
        return false;
    }
    return true;
}

// Expects a keyed archive: a dictionary with an $objects array and a $top.root UID. It fails if
// the archive already holds more than objectCount objects; with exactly that many, nothing is
// added but the file is still rewritten.
bool BenchProjectMaker::padArchive(const QString &projectPath, quint32 objectCount, const QString &outPath,
                                   QString *error)
{
    QFile in(projectPath);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(projectPath, in.errorString());
        return false;
    }
    PlistPtr archive = PropertyList::parseTree(in.readAll(), error);
    if (!archive)
        return false;
    plist_t objects = plist_dict_get_item(archive.get(), "$objects");
    plist_t top = plist_dict_get_item(archive.get(), "$top");
    plist_t root = top ? plist_dict_get_item(top, "root") : nullptr;
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !root || plist_get_node_type(root) != PLIST_UID) {
        *error = QStringLiteral("%1 is not a keyed archive").arg(projectPath);
        return false;
    }
    // The entries once, by UID (libplist finds array elements by walking them).
    std::vector<plist_t> entries;
    {
        // Collects the elements once into a vector so the UID lookups below index directly.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(objects, &iter);
        for (plist_t item = nullptr;;) {
            plist_array_next_item(objects, iter, &item);
            if (!item)
                break;
            entries.push_back(item);
        }
        free(iter);
    }
    // Resolves a UID node to its object; a non-UID node or a UID past the end gives null.
    auto entry = [&entries](plist_t uidNode) -> plist_t {
        uint64_t uid = 0;
        if (!uidNode || plist_get_node_type(uidNode) != PLIST_UID)
            return nullptr;
        plist_get_uid_val(uidNode, &uid);
        return uid < entries.size() ? entries[size_t(uid)] : nullptr;
    };
    // The root map's "archiveList": the list of tracks.
    plist_t map = entry(root);
    plist_t keys = map ? plist_dict_get_item(map, "NS.keys") : nullptr;
    plist_t values = map ? plist_dict_get_item(map, "NS.objects") : nullptr;
    plist_t tracks = nullptr;
    // The root map keeps parallel NS.keys and NS.objects arrays of UIDs. The track list is the
    // value whose key text equals kArchiveListKey, and the search stops at the first match.
    if (keys && values && plist_get_node_type(keys) == PLIST_ARRAY && plist_get_node_type(values) == PLIST_ARRAY) {
        const uint32_t count = plist_array_get_size(keys);
        for (uint32_t i = 0; i < count && !tracks; ++i) {
            plist_t key = entry(plist_array_get_item(keys, i));
            uint64_t length = 0;
            const char *text = key && plist_get_node_type(key) == PLIST_STRING ? plist_get_string_ptr(key, &length) : nullptr;
            if (text && QByteArray(text, qsizetype(length)) == QMProjectFile::kArchiveListKey.toUtf8())
                tracks = entry(plist_array_get_item(values, i));
        }
    }
    plist_t trackRefs = tracks ? plist_dict_get_item(tracks, "NS.objects") : nullptr;
    if (!trackRefs || plist_get_node_type(trackRefs) != PLIST_ARRAY) {
        *error = QStringLiteral("%1 holds no track list").arg(projectPath);
        return false;
    }
    if (entries.size() > objectCount) {
        *error = QStringLiteral("%1 already holds %2 objects").arg(projectPath).arg(entries.size());
        return false;
    }
    // New objects take the next UIDs in turn, as strings naming their UID, and each even UID is
    // also appended to the track list. Example: 1000 entries padded to 1004 adds UIDs 1000 to
    // 1003, and the track list gains 1000 and 1002.
    for (quint64 uid = entries.size(); uid < objectCount; ++uid) {
        plist_array_append_item(objects, plist_new_string(QByteArray("unused ").append(QByteArray::number(uid)).constData()));
        if (uid % 2 == 0)
            plist_array_append_item(trackRefs, plist_new_uid(uid));
    }
    // QSaveFile replaces outPath only on a successful commit, and an empty encoding counts as a
    // failure.
    const QByteArray data = BinaryPlistWriter().write(archive.get());
    QSaveFile out(outPath);
    if (data.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1").arg(outPath);
        return false;
    }
    return true;
}
