#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

/**
 * @brief Runs a piece of work once a widget is on screen: at the next turn of
 * the event loop after its first show (at the next turn at once when it is
 * already shown), so whatever the show itself queued comes first.
 *
 * What the launch orders (a window made key, the renderer started, a question
 * over a window, a window closed behind the one that replaces it) waits for
 * this state instead of for a time. The work is dropped when the widget or
 * @p context goes first. Main thread.
 */
class QMWhenShown : public QObject
{
    Q_OBJECT
public:
    static void run(QWidget *widget, QObject *context, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMWhenShown(QWidget *widget, QObject *context, std::function<void()> work);
    void runSoon();

    QPointer<QObject> m_context;
    std::function<void()> m_work;
};
