#pragma once

#include <QColor>
#include <QObject>

class QAbstractScrollArea;

/**
 * @brief The look and feel every scroll view of the program shares: its
 * background is drawn in grey RGB(24, 24, 24), whatever background it was
 * given, and mouse drags on its own area (its frame, and the empty part of a
 * plain scroll area's viewport) are swallowed. The viewport of a text or item
 * view is that view's content and keeps its drags (item views: see
 * NSTableViewExtention).
 *
 * installEverywhere() gives it to every scroll area of the application as it
 * is first shown; install() to one scroll area. A scroll view that draws its
 * own background sets the property kOwnBackground to true, one that handles
 * its own drags kOwnDrags (both before it is first shown). Main thread only.
 */
class NSScrollViewExtention : public QObject
{
    Q_OBJECT
public:
    static inline const char *const kOwnBackground = "ovrinOwnBackground";
    static inline const char *const kOwnDrags = "ovrinOwnDrags";

    static QColor backgroundColor() { return QColor(24, 24, 24); }

    /** @brief Gives @p scrollView the shared look and drag handling; idempotent. */
    static void install(QAbstractScrollArea *scrollView);
    /** @brief Installs on every scroll area of the application when it is polished. Call once at start. */
    static void installEverywhere();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NSScrollViewExtention(QObject *parent);
    static NSScrollViewExtention *shared();
};
