#pragma once

/**
 * @brief What the preview's time observer does at one call, as a pure rule:
 * from the player's state at time t to the slider range, the time labels,
 * the still layer, the play state and the slider positions.
 *
 * The preview panel reads the player into an Input, computes the step and
 * applies it to its controls; the rule itself touches nothing.
 */
class QMAVPreViewObserverStep
{
public:
    struct Input
    {
        double t = 0.0;             ///< the time handed to the observer, seconds
        double itemDuration = 0.0;  ///< the current item's duration, seconds (0 without an item)
        bool hasEditItem = false;   ///< the single-item edit mode is on
        double editStart = 0.0;     ///< the edited item's start on the timeline
        double editEnd = 0.0;       ///< the end of its range on the timeline
        double editLength = 0.0;    ///< the length of its range
        double visualEnd = 0.0;     ///< the end of the project's pictures
        double rate = 0.0;          ///< the platform player's rate
        bool isPlaying = false;     ///< the panel's play state before the call
        bool isDragged = false;     ///< a progress knob is being dragged
        bool playerIsPlaying = false; ///< the engine's player answers playing (also in its end call)
    };

    enum class StillLayer {
        Unchanged,  ///< left as it is
        Hidden,     ///< hidden (before the end of the pictures)
        ShownEmpty, ///< shown black, without contents (past the end of the pictures)
    };

    static QMAVPreViewObserverStep compute(const Input &input);

    double total = 0.0;          ///< the length the position is measured against
    double sliderMinimum = 0.0;  ///< the progress slider's range
    double sliderMaximum = 100.0;
    bool setsTimes = false;      ///< the time labels are written
    double elapsed = 0.0;        ///< the current time shown
    double length = 0.0;         ///< the total time shown
    StillLayer still = StillLayer::Unchanged;
    bool isPlaying = false;      ///< the panel's play state after the call
    bool showsPauseLook = false; ///< the play buttons show the pause look (else the play look)
    bool looksChange = false;    ///< the play buttons' look is set at this call
    bool movesSliders = false;   ///< the progress sliders are set
    float progress = 0.0f;       ///< the progress slider's value, percent of total (0 while total is 0)
    int miniProgress = 0;        ///< the bar's progress slider's value, the same truncated
    bool endsPlay = false;       ///< play reached the end: pause and go back to time zero
};
