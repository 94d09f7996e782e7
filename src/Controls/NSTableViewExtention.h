#pragma once

#include <QObject>

class QAbstractItemView;

/**
 * @brief What every table and list view of the program shares: mouse drags
 * on it do nothing (no rubber-band selection, no drag out of a row) unless
 * the view sets the property kOwnDrags to true, and, being a scroll view, the
 * scroll-view look of NSScrollViewExtention.
 *
 * installEverywhere() gives it to every item view of the application as it is
 * first shown; install() to one view. Main thread only.
 */
class NSTableViewExtention : public QObject
{
    Q_OBJECT
public:
    static inline const char *const kOwnDrags = "ovrinOwnDrags";

    /** @brief Gives @p tableView the shared handling; idempotent. */
    static void install(QAbstractItemView *tableView);
    /** @brief Installs on every item view of the application when it is polished. Call once at start. */
    static void installEverywhere();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NSTableViewExtention(QObject *parent);
    static NSTableViewExtention *shared();
};
