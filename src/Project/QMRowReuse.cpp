/*
 * Maps each new timeline row to an old row whose cells it reuses. The mapping is built in priority
 * passes that all go through one claim check: first the row holding the dragged clip, then
 * item-share votes taken largest first, then a same-track or same-position match, then any old row
 * of the same code that is left.
 */
#include "Project/QMRowReuse.h"

#include <QHash>

#include <algorithm>
#include <vector>

QList<int> QMRowReuse::cellSources(const QList<ShownRow> &old, const QList<QMTrackModelPtr> &tracks,
                                   const QMAVBaseItem *dragged)
{
    // Which old row's lane shows each item now.
    QHash<const QMAVBaseItem *, int> shownIn;
    for (int o = 0; o < old.size(); ++o) {
        for (const QMAVBaseItem *item : old.at(o).shown) {
            if (item)
                shownIn.insert(item, o);
        }
    }
    QList<int> source(tracks.size(), -1);
    QList<bool> taken(old.size(), false);
    const auto codeOfTrack = [](const QMTrackModelPtr &track) { return track ? track->trackCode() : QMAVTrackCode::None; };
    // A claim is refused when the old row is out of range or already taken, when the new row
    // already has a source, or when the track codes differ, so later passes only fill rows that
    // are still unassigned and never override earlier ones.
    const auto claim = [&](int r, int o) {
        if (o < 0 || o >= old.size() || taken.at(o) || source.at(r) >= 0
            || codeOfTrack(old.at(o).track) != codeOfTrack(tracks.at(r)))
            return;
        source[r] = o;
        taken[o] = true;
    };
    if (dragged) {
        for (int r = 0; r < tracks.size(); ++r) {
            if (!tracks.at(r))
                continue;
            for (const QMAVBaseItemPtr &item : tracks.at(r)->trackItems()) {
                if (item.get() == dragged)
                    claim(r, shownIn.value(dragged, -1));
            }
        }
    }
    struct Vote
    {
        int count;
        int row;
        int old;
    };
    std::vector<Vote> votes;
    for (int r = 0; r < tracks.size(); ++r) {
        if (!tracks.at(r))
            continue;
        QHash<int, int> counts;
        for (const QMAVBaseItemPtr &item : tracks.at(r)->trackItems()) {
            const int o = shownIn.value(item.get(), -1);
            if (o >= 0)
                ++counts[o];
        }
        // Example: a row whose items show twice in old row 2 and once in old row 5 casts votes {2,
        // r, 2} and {1, r, 5}; after the sort, its claim on old row 2 is tried first.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            votes.push_back({it.value(), r, it.key()});
    }
    // Equal shares go by row and old row, whatever order the hash gave.
    std::sort(votes.begin(), votes.end(), [](const Vote &a, const Vote &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.row != b.row ? a.row < b.row : a.old < b.old;
    });
    for (const Vote &vote : votes)
        claim(vote.row, vote.old);
    for (int r = 0; r < tracks.size(); ++r) {
        for (int o = 0; source.at(r) < 0 && o < old.size(); ++o) {
            if (old.at(o).track == tracks.at(r))
                claim(r, o);
        }
        claim(r, r);
    }
    for (int r = 0; r < tracks.size(); ++r) {
        for (int o = 0; source.at(r) < 0 && o < old.size(); ++o)
            claim(r, o);
    }
    return source;
}
