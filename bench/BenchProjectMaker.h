#pragma once

#include <QJsonObject>
#include <QString>

/**
 * @brief Builds a project from a JSON description through the real item
 * classes and QMTrackManager, and saves it as the editor does.
 *
 * The description (every key but "path" optional; times in seconds; frames
 * in points of the ratio's picture, origin bottom left):
 *
 *     {"ratio": 0,
 *      "main":     [{"path": P, "in": 0, "length": L, "speed": 1, "transition": 0}],
 *      "layers":   [{"path": P, "start": S, "length": L, "frame": [x, y, w, h]}],
 *      "audio":    [{"path": P, "start": S}],
 *      "texts":    [{"template": I, "start": S, "length": L, "text": T}],
 *      "filters":  [{"type": C, "start": S, "length": L}],
 *      "overlays": [{"source": NAME, "start": S, "length": L}]}
 *
 * Main clips follow each other from 0. "in" is where a clip starts in its
 * file (file seconds), "length" how long it lasts on the timeline (by default
 * the rest of the file at its speed; 4 s for a still). A text takes text
 * template I of the catalogue, with T as the text of its first element.
 * Items of one kind go on the first track of their kind where they do not
 * overlap another item, on a new track otherwise. Anything that is not as
 * described (an unknown key, a value of the wrong kind, a negative time, a
 * missing file, a clip longer than the rest of its file, a template index
 * outside the catalogue, an unknown transition, filter or overlay; 0 and ""
 * mean none) is refused with a message naming it, and nothing is written.
 */
class BenchProjectMaker
{
public:
    /** @brief Reads @p descriptionPath and writes the project to @p outPath; false with @p error on any fault. */
    static bool makeProject(const QString &descriptionPath, const QString &outPath, QString *error);
    /** @brief The same from a parsed description. */
    static bool makeProject(const QJsonObject &projectDescription, const QString &outPath, QString *error);

    /**
     * @brief Writes to @p outPath the project @p projectPath with its archive grown
     * to exactly @p objectCount entries of "$objects": distinct texts, every other
     * one also listed among the project's tracks (where the reader leaves it out),
     * so that the reader resolves about half a million references more per million
     * entries. For measuring the reader at its limits.
     */
    static bool padArchive(const QString &projectPath, quint32 objectCount, const QString &outPath, QString *error);
};
