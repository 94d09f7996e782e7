#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Project/QMClipSpeed.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * @brief The choices of the edit panels as plain functions: which panel and
 * which controls an engine item gets, how a control's position and its value
 * text follow from the item's value, and which playback speeds a clip can take.
 *
 * The panels only gather the item and carry out the answer; the table test
 * covers every kind of item.
 */
class QMEditPanelRules
{
public:
    QMEditPanelRules() = delete;

    /** @brief The kinds of item the panels tell apart. */
    enum class ItemKind { MainVideo, OverlayVideo, MainPhoto, PhotoLayer, Audio, Title, Other };
    /** @brief The panel that edits a kind of item. */
    enum class Panel { None, Video, Image, Audio, Text };
    /** @brief What a tab of a panel shows. */
    enum class TabContent {
        None,
        Adjustments,   ///< speed (video only), rotation, mirrors and the four colour values
        AudioArea,     ///< volume, fade-in and fade-out
        MaskChooser,   ///< the shape masks of the template store
        MotionChooser, ///< the motion presets of the template store
        TextStyle,     ///< family, size, colour and the style toggles of a text layer
    };

    struct Controls
    {
        Panel panel = Panel::None;
        const char *leftTabKey = nullptr;  ///< language key of the left (first) tab; null: no tab
        const char *rightTabKey = nullptr; ///< language key of the right tab; null: no second tab
        TabContent leftTab = TabContent::None;
        TabContent rightTab = TabContent::None;
        bool speedWritesItem = false;   ///< the speed control changes the item's rate
        bool speedShown = false;        ///< the panel shows the item's rate
        bool rightTabUsable = false;    ///< the right tab can be chosen
        bool coverAtBinding = false;    ///< the adjustments are covered from binding on
        bool restoresTiming = false;    ///< Reset and Cancel put the rate and range back
    };

    static ItemKind kindOf(const QMAVBaseItem *item);
    /** @brief The controls for @p kind; @p separatedAudio: a main video whose sound went to an audio clip. */
    static Controls controlsFor(ItemKind kind, bool separatedAudio = false);
    static Controls controlsFor(const QMAVBaseItem *item);

    // ---- Value controls: slider position from the item, item value from the slider, value text

    /** @brief Slider factors: contrast and saturation run at × 50, brightness and hue at × 100. */
    static constexpr double kContrastFactor = 50;
    static constexpr double kSaturationFactor = 50;
    static constexpr double kBrightnessFactor = 100;
    static constexpr double kHueFactor = 100;
    /** @brief "%0.1fx". */
    static QString speedText(double speed);
    /** @brief "%d" of @p value × @p factor, cut toward zero. */
    static QString scaledText(double value, double factor);
    /** @brief "%d" of volume × 200, cut toward zero (0.5 is the file's own level, 100). */
    static QString volumeText(double volume);
    /** @brief "%0.2f" of the fade in seconds. */
    static QString fadeText(double seconds);

    // ---- Speed

    /** @brief The speed sliders offer the clip speed's range (QMClipSpeed, which the panels ask for a speed). */
    static constexpr double kSpeedSliderMinimum = QMClipSpeed::kMinimum;
    static constexpr double kSpeedSliderMaximum = QMClipSpeed::kMaximum;
    /** @brief A speed is a whole number of tenths: the speed slider's key step. */
    static constexpr double kSpeedSliderStep = QMClipSpeed::kStep;

    // ---- Text panel

    /** @brief The 25 entries of the size box. */
    static const QStringList &fontSizeList();
    /** @brief The size box's text for a layer's size: "%d" cut toward zero. */
    static QString fontSizeText(double points);
    /** @brief The 11 named colours of the colour list: white, blue, yellow, red, black, grey, green, cyan, magenta, dark and light grey. */
    static const QList<QColor> &namedColors();
};
