/*
 * Drives the framed option button through enter, leave, press and release events, and checks which
 * of its three background pictures it shows. init gives the button three solid pictures in a fresh
 * host. shown() tells them apart by QPixmap cache key, so a picture counts only if it is the very
 * one that was set. The data-driven test replays a string of steps, one letter per event, with the
 * reset-after-action setting on or off. Separate tests cover the locked hover look and the
 * fallback to the normal picture when the others are null.
 */
#include "TestSupport/TestEnvironment.h"
#include "Controls/QMFrameOptionButton.h"

#include <QPainter>
#include <QtTest>

namespace {

// Solid 20 by 20 pictures; each call makes a new pixmap with its own cache key.
QPixmap solid(const QColor &color)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(color);
    return pixmap;
}

enum class Shown { Normal, Hover, Down };

} // namespace

Q_DECLARE_METATYPE(Shown)

class tst_QMFrameOptionButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void backgroundFollowsThePointer_data();
    void backgroundFollowsThePointer();
    void lockedHoverLookKeepsTheHoverPicture();
    void missingPicturesFallBackToTheNormalOne();

private:
    Shown shown() const;
    void enter();
    void leave();

    std::unique_ptr<QWidget> m_host;
    QMFrameOptionButton *m_button = nullptr;
    QPixmap m_normal, m_hover, m_down;
};

void tst_QMFrameOptionButton::init()
{
    // Assigning a new host destroys the previous one, and the button it owns, from the last test.
    m_host = std::make_unique<QWidget>();
    m_host->resize(300, 300);
    m_button = new QMFrameOptionButton(m_host.get());
    m_button->setGeometry(50, 50, 200, 170);
    m_normal = solid(Qt::black);
    m_hover = solid(Qt::blue);
    m_down = solid(Qt::red);
    m_button->setBgImage(m_normal);
    m_button->setHoverBgImage(m_hover);
    m_button->setDownBgImage(m_down);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

Shown tst_QMFrameOptionButton::shown() const
{
    // Any key other than the hover or down picture's, including the normal picture's, counts as
    // Normal.
    const qint64 key = m_button->shownBgImage().cacheKey();
    if (key == m_hover.cacheKey())
        return Shown::Hover;
    if (key == m_down.cacheKey())
        return Shown::Down;
    return Shown::Normal;
}

void tst_QMFrameOptionButton::enter()
{
    // Sent directly instead of moving the real pointer. The scene position is the local 10,10 plus
    // the button's 50,50 offset.
    QEnterEvent event(QPointF(10, 10), QPointF(60, 60), m_button->mapToGlobal(QPointF(10, 10)));
    QCoreApplication::sendEvent(m_button, &event);
}

void tst_QMFrameOptionButton::leave()
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(m_button, &event);
}

void tst_QMFrameOptionButton::backgroundFollowsThePointer_data()
{
    QTest::addColumn<QString>("steps"); // e: enter, l: leave, p: press, r: release
    QTest::addColumn<bool>("resetAfterAction");
    QTest::addColumn<Shown>("expected");
    QTest::newRow("at rest") << "" << false << Shown::Normal;
    QTest::newRow("pointer over") << "e" << false << Shown::Hover;
    QTest::newRow("pressed") << "ep" << false << Shown::Down;
    QTest::newRow("released inside") << "epr" << false << Shown::Hover;
    // With the reset setting on, a release inside goes back to the normal picture instead of
    // hover.
    QTest::newRow("released inside, resets after action") << "epr" << true << Shown::Normal;
    QTest::newRow("pointer left") << "el" << false << Shown::Normal;
    // The adjacent literals join into "eple": the press is held while the pointer leaves and comes
    // back, so the down picture returns.
    QTest::newRow("left while pressed, back in") << "epl" "e" << false << Shown::Down;
}

void tst_QMFrameOptionButton::backgroundFollowsThePointer()
{
    QFETCH(QString, steps);
    QFETCH(bool, resetAfterAction);
    QFETCH(Shown, expected);
    m_button->setResetStateAfterSendAction(resetAfterAction);
    for (QChar step : steps) {
        if (step == 'e')
            enter();
        else if (step == 'l')
            leave();
        else if (step == 'p')
            QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(10, 10));
        else if (step == 'r')
            QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(10, 10));
    }
    QCOMPARE(shown(), expected);
}

void tst_QMFrameOptionButton::lockedHoverLookKeepsTheHoverPicture()
{
    // Locked, the hover picture stays through press, release and even after the pointer leaves.
    m_button->setIsHoverStateLock(true);
    enter();
    QCOMPARE(shown(), Shown::Hover);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(shown(), Shown::Hover);
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(shown(), Shown::Hover);
    leave();
    QCOMPARE(shown(), Shown::Hover);
}

void tst_QMFrameOptionButton::missingPicturesFallBackToTheNormalOne()
{
    // Null hover and down pictures make the button fall back to the normal one rather than show
    // nothing.
    m_button->setHoverBgImage(QPixmap());
    m_button->setDownBgImage(QPixmap());
    enter();
    QCOMPARE(shown(), Shown::Normal);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(shown(), Shown::Normal);
    QVERIFY(!m_button->shownBgImage().isNull());
}

OVRIN_TEST_MAIN(tst_QMFrameOptionButton)
#include "tst_QMFrameOptionButton.moc"
