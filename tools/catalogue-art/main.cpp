// Writes the six template catalogues of the editor and every picture they
// name, from the effect code table:
//   Templates/*.plist   the catalogues (XML property lists)
//   Images/*.png        tiles, previews, mask pictures, text backgrounds
// and, when a second argument is given, a JSON object of the catalogues'
// title keys with their English texts, for the English language table.
// Every look is drawn by the engine (see CatalogueArt).

#include "CatalogueArt.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Platform/PropertyList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using Codes = QMAVEffectCodes;

namespace {

// Every look is composed once at this 16:9 size and then scaled to each output size, so a tile and
// its preview always come from the same frame.
const QSize kWorkSize = CatalogueArt::kWorkSize; // pictures are composed here, then scaled
// 120×68 is close to the 16:9 of kWorkSize, so scaling to it changes the aspect only slightly.
const QSize kTileSize(120, 68);     // library tiles (drawn to fit a 110-point tile)
const QSize kPreviewSize(320, 180); // previews shown by the player
// The 4:3 shape matches CatalogueArt::kChoiceWorkSize, so the scaling keeps the aspect (384×288 →
// 96×72 is a quarter on each side).
const QSize kChoiceSize(96, 72);    // choice tiles of the mask and motion chooser
// Side in pixels of each mask picture, which is saved under the mask's own name, separately from
// its choice tile.
const int kMaskSide = 256;

// Shared state passed through every writer: the two output folders, the English titles gathered by
// title(), running totals for the final summary, and a flag that any failure clears so main
// returns 1.
struct Output
{
    QDir images;
    QDir templates;
    QJsonObject englishTitles;
    qint64 bytes = 0;
    int files = 0;
    bool ok = true;
};

// Writes go through QSaveFile, so the file at @p path is replaced only when commit succeeds; after
// a failed open, short write or commit, the earlier file stays as it was. A failure is reported
// and recorded but does not stop the run; the byte and file totals count successful writes only.
void writeFile(Output &out, const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        out.ok = false;
        return;
    }
    out.bytes += data.size();
    ++out.files;
}

/**
 * A palette of at most @p colours colours for @p image by median cut: the
 * colour box with the widest channel range is split at its median until there
 * are enough boxes; each box gives its mean colour.
 */
QList<QRgb> medianCutPalette(const QImage &image, int colours)
{
    // One colour box: the sampled pixels it holds, with the spread of each channel worked out on
    // demand.
    struct Box
    {
        QList<QRgb> pixels;
        // Channel 0 is red, 1 green and any other value blue; the result is the highest value
        // minus the lowest, and 0 for an empty box because low starts at 255 and high at 0.
        int range(int channel) const
        {
            int low = 255;
            int high = 0;
            for (const QRgb pixel : pixels) {
                const int v = channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qBlue(pixel);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            return high - low;
        }
    };
    // Starts with a single box that receives every sampled pixel.
    QList<Box> boxes(1);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Every other pixel of every other line is plenty to choose the colours from.
    for (int y = 0; y < rgb.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2)
            boxes.first().pixels.append(line[x]);
    }
    // Each pass splits exactly one box, so the loop ends after at most colours − 1 splits.
    while (boxes.size() < colours) {
        // Boxes with fewer than two pixels cannot be split, and since bestRange starts at 0 a box
        // whose channels are all flat never wins either; when no box qualifies, best stays −1 and
        // the palette comes out with fewer colours.
        int best = -1;
        int bestChannel = 0;
        int bestRange = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes.at(i).pixels.size() < 2)
                continue;
            for (int channel = 0; channel < 3; ++channel) {
                const int range = boxes.at(i).range(channel);
                if (range > bestRange) {
                    bestRange = range;
                    best = i;
                    bestChannel = channel;
                }
            }
        }
        if (best < 0)
            break;
        // The winning box is sorted along its widest channel and cut at the median: of 5 pixels
        // the old box keeps the lowest 2 and the new box takes the other 3.
        QList<QRgb> pixels = boxes.at(best).pixels;
        std::sort(pixels.begin(), pixels.end(), [bestChannel](QRgb a, QRgb b) {
            const auto value = [bestChannel](QRgb c) { return bestChannel == 0 ? qRed(c) : bestChannel == 1 ? qGreen(c) : qBlue(c); };
            return value(a) < value(b);
        });
        const qsizetype half = pixels.size() / 2;
        boxes[best].pixels = pixels.mid(0, half);
        boxes.append(Box{pixels.mid(half)});
    }
    // Each non-empty box contributes the integer mean of its pixels, so the palette has one colour
    // per box and leaves out empty boxes.
    QList<QRgb> palette;
    for (const Box &box : boxes) {
        if (box.pixels.isEmpty())
            continue;
        qint64 sum[3] = {0, 0, 0};
        for (const QRgb pixel : box.pixels) {
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
        }
        const qint64 n = box.pixels.size();
        palette.append(qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)));
    }
    return palette;
}

void savePng(Output &out, const QString &name, const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Opaque pictures keep well in an adaptive palette of 256 colours, mapped
    // without dithering (dither noise would make the files larger); pictures
    // with transparency (masks, cut-out tiles, text backgrounds) stay full colour.
    QImage stored = image;
    // The scan stops at the first pixel whose alpha is below 255.
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y)
        for (int x = 0; x < image.width() && opaque; ++x)
            opaque = qAlpha(image.pixel(x, y)) == 255;
    if (opaque) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // The palette is built from the picture itself, and ThresholdDither maps every pixel to a
        // palette colour without any dithering.
        stored = rgb.convertToFormat(QImage::Format_Indexed8, medianCutPalette(rgb, 256), Qt::ThresholdDither);
    }
    // For PNG, Qt turns the quality argument into compression, and 0 asks for the strongest
    // compression; the image is encoded in memory so writeFile can save it in one step.
    stored.save(&buffer, "PNG", 0);
    writeFile(out, out.images.filePath(name + QStringLiteral(".png")), data);
}

// The entries are written as an XML property list; an empty result counts as a failed
// serialisation, and in that case no file is written.
void saveCatalogue(Output &out, const QString &fileName, const QVariantList &entries)
{
    QString error;
    const QByteArray data = PropertyList::serialize(entries, PropertyList::Format::Xml, &error);
    if (data.isEmpty()) {
        std::fprintf(stderr, "cannot serialise %s: %s\n", qPrintable(fileName), qPrintable(error));
        out.ok = false;
        return;
    }
    writeFile(out, out.templates.filePath(fileName), data);
}

// Records the English text under @p key and returns the key itself, so the catalogue stores the
// key and the text goes only to the English table; a repeated key keeps the last text given.
QString title(Output &out, const QString &key, const QString &english)
{
    out.englishTitles.insert(key, english);
    return key;
}

// Makes the rectangle string stored in text elements, for example frame(0.1, 0.42, 0.8, 0.16)
// gives "{{0.1, 0.42}, {0.8, 0.16}}".
QString frame(double x, double y, double w, double h)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(x).arg(y).arg(w).arg(h);
}

// ---- the catalogues ------------------------------------------------------------------

void writeFilters(Output &out)
{
    // Looked up by the code table's entry name; a name missing here gives an empty English title.
    const QHash<QString, QString> english = {
        {"mono", "Black & White"}, {"sepia", "Sepia"}, {"warm", "Warm"}, {"cool", "Cool"},
        {"vivid", "Vivid"}, {"faded", "Faded"}, {"noir", "Noir"}, {"vintage", "Vintage"},
        {"teal_orange", "Teal & Orange"}, {"invert", "Negative"}, {"soft_blur", "Soft Focus"},
        {"vignette", "Vignette"}, {"pixelate", "Pixelate"}, {"sketch", "Sketch"}, {"emboss", "Emboss"},
        {"posterize", "Posterize"}, {"film_grain", "Film Grain"}, {"rgb_split", "RGB Split"},
        {"mirror", "Mirror"}, {"glow", "Glow"}, {"sharpen", "Sharpen"},
    };
    const QImage scene = CatalogueArt::sceneA(kWorkSize);
    QVariantList entries;
    // One tile, one preview and one catalogue entry per filter, in the order of the code table;
    // filterType stores the engine's code.
    for (const auto &entry : Codes::filters()) {
        const QString name = QStringLiteral("filter_") + entry.name;
        const QImage look = CatalogueArt::filterLook(scene, entry.code);
        savePng(out, name, CatalogueArt::scaled(look, kTileSize));
        savePng(out, name + QStringLiteral("_preview"), CatalogueArt::scaled(look, kPreviewSize));
        entries.append(QVariantMap{
            {"title", title(out, name, english.value(entry.name))},
            {"imageName", name},
            {"previewPath", name + QStringLiteral("_preview")},
            {"filterType", entry.code},
        });
    }
    saveCatalogue(out, QStringLiteral("FilterTemplate.plist"), entries);
}

void writeTransitions(Output &out)
{
    const QHash<QString, QString> english = {
        {"dissolve", "Dissolve"}, {"fade_black", "Fade Through Black"}, {"fade_white", "Fade Through White"},
        {"wipe_left", "Wipe Left"}, {"wipe_right", "Wipe Right"}, {"wipe_up", "Wipe Up"}, {"wipe_down", "Wipe Down"},
        {"slide_left", "Slide Left"}, {"slide_right", "Slide Right"}, {"push_up", "Push Up"},
        {"push_down", "Push Down"}, {"zoom_in", "Zoom In"}, {"zoom_out", "Zoom Out"},
        {"circle_open", "Circle Open"}, {"clock_wipe", "Clock Wipe"}, {"blinds", "Blinds"},
        {"pixelate", "Pixelate"}, {"blur_dissolve", "Blur Dissolve"},
    };
    // Every transition tile goes from the day scene to the sunset scene, taken at the progress
    // CatalogueArt chooses for that code.
    const QImage a = CatalogueArt::sceneA(kWorkSize);
    const QImage b = CatalogueArt::sceneB(kWorkSize);
    QVariantList entries;
    for (const auto &entry : Codes::transitions()) {
        const QString name = QStringLiteral("transition_") + entry.name;
        const QImage frameImage = CatalogueArt::transitionLook(a, b, entry.code, CatalogueArt::transitionProgress(entry.code));
        savePng(out, name, CatalogueArt::scaled(frameImage, kTileSize));
        savePng(out, name + QStringLiteral("_preview"), CatalogueArt::scaled(frameImage, kPreviewSize));
        entries.append(QVariantMap{
            {"title", title(out, name, english.value(entry.name))},
            {"imageName", name},
            {"previewPath", name + QStringLiteral("_preview")},
            {"transitionType", entry.code},
        });
    }
    saveCatalogue(out, QStringLiteral("TransitionTemplate.plist"), entries);
}

void writeOverlays(Output &out)
{
    const QHash<QString, QString> english = {
        {"snow", "Snow"}, {"rain", "Rain"}, {"bokeh", "Bokeh"}, {"confetti", "Confetti"}, {"hearts", "Hearts"},
        {"sparkles", "Sparkles"}, {"bubbles", "Bubbles"}, {"light_leak", "Light Leak"}, {"old_film", "Old Film"},
        {"fireflies", "Fireflies"},
    };
    // Both scenes are drawn once, and each overlay is composed over whichever one overlayWantsDusk
    // picks.
    const QImage day = CatalogueArt::sceneA(kWorkSize);
    const QImage dusk = CatalogueArt::sceneB(kWorkSize);
    QVariantList entries;
    for (const QString &source : Codes::overlays()) {
        const QString name = QStringLiteral("overlay_") + source;
        const QImage look = CatalogueArt::overlayLook(CatalogueArt::overlayWantsDusk(source) ? dusk : day, source);
        savePng(out, name, CatalogueArt::scaled(look, kTileSize));
        // The overlay library previews "169" followed by the tile's name on a double click.
        savePng(out, QStringLiteral("169") + name, CatalogueArt::scaled(look, kPreviewSize));
        // Here previewPath names the "169"-prefixed picture, not a "_preview" one.
        entries.append(QVariantMap{
            {"title", title(out, name, english.value(source))},
            {"imageName", name},
            {"previewPath", QStringLiteral("169") + name},
            {"sourceName", source},
        });
    }
    saveCatalogue(out, QStringLiteral("OverlayerTemplate.plist"), entries);
}

void writeMasks(Output &out)
{
    const QHash<QString, QString> english = {
        {"mask_circle", "Circle"}, {"mask_rounded", "Rounded"}, {"mask_heart", "Heart"}, {"mask_star", "Star"},
        {"mask_hexagon", "Hexagon"}, {"mask_diamond", "Diamond"}, {"mask_triangle", "Triangle"},
        {"mask_soft_circle", "Soft Circle"}, {"mask_cloud", "Cloud"}, {"mask_flower", "Flower"},
    };
    // Mask tiles are composed at the 4:3 choice size.
    const QSize work = CatalogueArt::kChoiceWorkSize;
    const QImage scene = CatalogueArt::sceneA(work);
    // The mask fills the middle square of the tile, transparent around it.
    const int side = std::min(work.width(), work.height());
    const QPoint corner((work.width() - side) / 2, (work.height() - side) / 2);
    const QImage square = scene.copy(QRect(corner, QSize(side, side)));
    // The first tile takes the mask away again.
    savePng(out, QStringLiteral("masktile_none"), CatalogueArt::scaled(scene, kChoiceSize));
    // The first entry has an empty sourceName. Mask titles are the English words themselves and do
    // not pass through title(), so they are not added to the English table.
    QVariantList entries{QVariantMap{{"title", "None"}, {"imageName", "masktile_none"}, {"sourceName", ""}}};
    for (const QString &mask : Codes::masks()) {
        savePng(out, mask, CatalogueArt::maskPicture(mask, kMaskSide));
        // The tile name is the mask name with its leading "mask_" swapped for "masktile_", for
        // example "mask_heart" becomes "masktile_heart".
        const QString tile = QStringLiteral("masktile_") + mask.mid(int(qstrlen("mask_")));
        // The tile starts fully transparent, and the premultiplied masked square is painted at the
        // centre, so the area outside the mask stays transparent and savePng keeps it full colour.
        QImage look(work, QImage::Format_ARGB32_Premultiplied);
        look.fill(Qt::transparent);
        QPainter painter(&look);
        painter.drawImage(corner, CatalogueArt::maskLook(square, mask, side));
        painter.end();
        savePng(out, tile, CatalogueArt::scaled(look, kChoiceSize));
        entries.append(QVariantMap{{"title", english.value(mask)}, {"imageName", tile}, {"sourceName", mask}});
    }
    saveCatalogue(out, QStringLiteral("PhotoMaskTemplate.plist"), entries);
}

void writeMotions(Output &out)
{
    const QHash<QString, QString> english = {
        {"zoom_in", "Zoom In"}, {"zoom_out", "Zoom Out"}, {"pan_left", "Pan Left"}, {"pan_right", "Pan Right"},
        {"pan_up", "Pan Up"}, {"pan_down", "Pan Down"}, {"fade_in", "Fade In"}, {"pop_in", "Pop In"},
        {"slide_in_left", "Slide In"}, {"slide_in_bottom", "Rise In"}, {"spin_in", "Spin In"}, {"pulse", "Pulse"},
    };
    // Motion tiles use the sunset-free day scene at the 4:3 choice size; code 0 draws the still
    // tile for "None".
    const QImage scene = CatalogueArt::sceneA(CatalogueArt::kChoiceWorkSize);
    savePng(out, QStringLiteral("motion_none"), CatalogueArt::scaled(CatalogueArt::motionLook(scene, 0), kChoiceSize));
    // Like masks, motion titles are stored as English words and are not added to the English
    // table.
    QVariantList entries{QVariantMap{{"title", "None"}, {"imageName", "motion_none"}, {"motionType", 0}}};
    for (const auto &entry : Codes::motions()) {
        const QString name = QStringLiteral("motion_") + entry.name;
        savePng(out, name, CatalogueArt::scaled(CatalogueArt::motionLook(scene, entry.code), kChoiceSize));
        entries.append(QVariantMap{{"title", english.value(entry.name)}, {"imageName", name}, {"motionType", entry.code}});
    }
    saveCatalogue(out, QStringLiteral("MotionEditTemplate.plist"), entries);
}

// Builds one text element of a title template with the keys shared by all elements; the other keys
// are added with with().
QVariantMap element(const QString &text, const QString &font, double size, const QString &color, const QString &frameText)
{
    return QVariantMap{{"text", text}, {"fontName", font}, {"fontSize", size}, {"color", color}, {"frame", frameText}};
}

// Returns a copy of @p map with every key of @p more inserted, so on a clash the value from @p
// more wins; calls nest, as in with(with(bold, shadow), …).
QVariantMap with(QVariantMap map, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void writeTexts(Output &out)
{
    // One title template: its id (which gives the picture names), its English title, the text
    // background name (empty for none) and the text elements stored as the entry's textArray.
    struct Style
    {
        QString id;
        QString english;
        QString background;
        QVariantList elements;
    };
    const QString sans = QStringLiteral("Arial");
    const QString serif = QStringLiteral("Times New Roman");
    const QString mono = QStringLiteral("Courier New");
    const QVariantMap bold{{"isBoldFont", true}};
    const QVariantMap shadow{{"textShadow", true}};
    const QList<Style> styles = {
        {"plain_title", "Plain Title", "",
         {with(element("Your Title Here", sans, 72, "#FFFFFF", frame(0.1, 0.42, 0.8, 0.16)), with(bold, shadow))}},
        {"subtitle", "Subtitle", "",
         {with(element("Add your subtitle here", sans, 32, "#FFFFFF", frame(0.2, 0.06, 0.6, 0.09)), {{"bgRadius", 12.0}})}},
        {"lower_third", "Lower Third", Codes::TextBgLowerThird,
         {with(element("Jane Doe", sans, 40, "#FFFFFF", frame(0.075, 0.14, 0.5, 0.08)), with(bold, {{"alignmentMode", "left"}})),
          with(element("Director of Photography", sans, 24, "#BFE3FF", frame(0.075, 0.08, 0.5, 0.06)), {{"alignmentMode", "left"}})}},
        {"headline_banner", "Headline Banner", Codes::TextBgBanner,
         {with(element("BREAKING NEWS", sans, 56, "#FFFFFF", frame(0.05, 0.42, 0.9, 0.16)), bold)}},
        {"gold_ribbon", "Gold Ribbon", Codes::TextBgRibbon,
         {with(element("Happy Birthday", serif, 44, "#4A2F00", frame(0.22, 0.43, 0.56, 0.14)), with(bold, {{"isItalicFont", true}}))}},
        {"speech_bubble", "Speech Bubble", Codes::TextBgBubble,
         {with(element("Hello there!", sans, 40, "#222222", frame(0.27, 0.52, 0.46, 0.16)), bold)}},
        {"cinematic", "Cinematic", Codes::TextBgLetterbox,
         {with(element("THE JOURNEY", serif, 64, "#FFFFFF", frame(0.1, 0.45, 0.8, 0.14)), {{"animationType", int(Codes::MotionFadeIn)}}),
          with(element("a film by you", serif, 26, "#DDDDDD", frame(0.1, 0.37, 0.8, 0.07)),
               {{"isItalicFont", true}, {"animationType", int(Codes::MotionFadeIn)}})}},
        {"price_tag", "Price Tag", Codes::TextBgTag,
         {with(element("SALE 50% OFF", sans, 40, "#FFFFFF", frame(0.34, 0.44, 0.34, 0.12)), bold)}},
        {"quote", "Quote", Codes::TextBgFrame,
         {with(element(QStringLiteral("\u201CEvery moment matters.\u201D"), serif, 44, "#FFFFFF", frame(0.17, 0.47, 0.66, 0.14)),
               {{"isItalicFont", true}}),
          with(element(QStringLiteral("\u2014 Anonymous"), serif, 26, "#E0E0E0", frame(0.17, 0.34, 0.64, 0.08)),
               {{"alignmentMode", "right"}})}},
        {"neon", "Neon Sign", "",
         {with(element("OPEN LATE", sans, 80, "#FF4FD8", frame(0.1, 0.4, 0.8, 0.2)),
               with(with(bold, shadow), {{"animationType", int(Codes::MotionPulse)}}))}},
        {"typewriter", "Typewriter", "",
         {with(element(QStringLiteral("Once upon a time\u2026"), mono, 44, "#F5F0E1", frame(0.1, 0.45, 0.8, 0.1)),
               {{"alignmentMode", "left"}, {"animationType", int(Codes::MotionSlideInLeft)}})}},
        {"pop_title", "Pop Title", "",
         {with(element("WOW!", sans, 120, "#FFD400", frame(0.2, 0.35, 0.6, 0.3)),
               with(with(bold, shadow), {{"animationType", int(Codes::MotionPopIn)}}))}},
        {"chapter", "Chapter", "",
         {with(element("Chapter One", serif, 60, "#FFFFFF", frame(0.1, 0.5, 0.8, 0.13)), {{"haveUnderLine", true}}),
          element("The Beginning", sans, 30, "#CCCCCC", frame(0.1, 0.4, 0.8, 0.08))}},
    };

    // Each text background is saved at the work size under its own name, which is also the
    // textBgImageName that the templates store.
    for (const QString &background : Codes::textBackgrounds())
        savePng(out, background, CatalogueArt::textBackground(background, kWorkSize));

    // Every title is composed over the sunset scene with its background and its elements, exactly
    // as they are written to the catalogue.
    const QImage scene = CatalogueArt::sceneB(kWorkSize);
    QVariantList entries;
    for (const Style &style : styles) {
        const QString name = QStringLiteral("text_") + style.id;
        const QImage look = CatalogueArt::titleLook(scene, style.background, style.elements);
        savePng(out, name, CatalogueArt::scaled(look, kTileSize));
        savePng(out, name + QStringLiteral("_preview"), CatalogueArt::scaled(look, kPreviewSize));
        entries.append(QVariantMap{
            {"title", title(out, name, style.english)},
            {"imageName", name},
            {"previewPath", name + QStringLiteral("_preview")},
            {"textBgImageName", style.background},
            {"textArray", style.elements},
        });
    }
    saveCatalogue(out, QStringLiteral("TextTemplate.plist"), entries);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set before QGuiApplication is created, so the generator runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Returns 2 for wrong usage and 1 for failures, so callers can tell the two apart.
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s RESOURCES_FOLDER [ENGLISH_TITLES.json]\n", argv[0]);
        return 2;
    }
    // Images and Templates are made inside the resources folder if they are not there yet; if
    // either cannot be made, nothing is written.
    const QDir resources(arguments.at(1));
    Output out;
    out.images = QDir(resources.filePath(QStringLiteral("Images")));
    out.templates = QDir(resources.filePath(QStringLiteral("Templates")));
    if (!QDir().mkpath(out.images.path()) || !QDir().mkpath(out.templates.path())) {
        std::fprintf(stderr, "cannot make the Images and Templates folders in %s\n", qPrintable(resources.path()));
        return 1;
    }

    // The English table is filled as a side effect of these calls, by the filter, transition,
    // overlay and text writers, so the JSON below must be written after all of them.
    writeFilters(out);
    writeTransitions(out);
    writeOverlays(out);
    writeMasks(out);
    writeMotions(out);
    writeTexts(out);

    // The JSON is written even when an earlier file failed, and it goes through QSaveFile in the
    // same way as writeFile; it is not counted in the totals.
    if (arguments.size() > 2) {
        QSaveFile file(arguments.at(2));
        const QByteArray json = QJsonDocument(out.englishTitles).toJson();
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(2)));
            out.ok = false;
        }
    }
    std::printf("%d files, %lld bytes\n", out.files, static_cast<long long>(out.bytes));
    return out.ok ? 0 : 1;
}
