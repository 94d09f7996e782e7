/*
 * Turns one snapshot of the player and panel into a plain result that the panel applies: slider
 * range, time labels, still-layer choice, play look and slider positions. compute starts from the
 * panel's own play state, lets the player's rate override it, and then lets reaching the end
 * override both.
 */
#include "Preview/QMAVPreViewObserverStep.h"

#include <cmath>

QMAVPreViewObserverStep QMAVPreViewObserverStep::compute(const Input &in)
{
    QMAVPreViewObserverStep step;
    step.isPlaying = in.isPlaying;
    step.showsPauseLook = in.isPlaying;
    step.total = in.itemDuration > 0.0 ? in.itemDuration : 0.0;

    if (in.hasEditItem) {
        step.total = in.editEnd;
        if (step.total > 0.0) {
            // In edit mode the range is a percentage of editEnd, so the maximum is 100 and the
            // minimum is editStart's share. For example, start 2 and end 8 give a range of 25 to
            // 100.
            step.sliderMaximum = in.editEnd * 100.0 / step.total;
            step.sliderMinimum = in.editStart * 100.0 / step.total;
        }
        step.setsTimes = true;
        step.elapsed = in.t - in.editStart;
        step.length = in.editLength;
    } else {
        step.sliderMaximum = 100.0;
        step.sliderMinimum = 0.0;
        if (step.total > 0.0) {
            step.setsTimes = true;
            step.elapsed = in.t;
            step.length = step.total;
        }
    }

    // Past the end of the pictures the picture is black while the sound goes on.
    if (!in.hasEditItem && step.total > in.visualEnd)
        step.still = in.t > in.visualEnd ? StillLayer::ShownEmpty : StillLayer::Hidden;

    // The play look follows the player, whatever started or stopped it.
    if (in.rate == 0.0 && step.isPlaying) {
        step.isPlaying = false;
        step.showsPauseLook = false;
        step.looksChange = true;
    } else if (in.rate != 0.0 && !step.isPlaying) {
        step.isPlaying = true;
        step.showsPauseLook = true;
        step.looksChange = true;
    }

    if (!in.isDragged) {
        step.movesSliders = true;
        // A project of length 0 has its position at 0.
        const double p = step.total > 0.0 ? in.t / step.total * 100.0 : 0.0;
        step.progress = float(p);
        step.miniProgress = int(std::trunc(p));
        // The end check runs only when no knob is dragged, and only while the engine's player
        // reports playing.
        if (in.t >= step.total && in.playerIsPlaying) {
            step.endsPlay = true;
            step.isPlaying = false;
            step.showsPauseLook = false;
            step.looksChange = true;
        }
    }
    return step;
}
