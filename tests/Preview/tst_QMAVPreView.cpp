#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVPreView.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"

#include <QtTest>

class tst_QMAVPreView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fittedRect_data();
    void fittedRect();
    void pictureFollowsTheEngineRatio_data();
    void pictureFollowsTheEngineRatio();
    void titleFollowsTheLanguage();
    void playerDrawsIntoThePictureView();
};

void tst_QMAVPreView::init()
{
    QMAVDefaultSettings::resetForTests();
    AppSettings::resetLanguageForTests();
    AppSettings::readEnglishLang();
}

void tst_QMAVPreView::fittedRect_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("fitted");
    QTest::newRow("16:9 in a wide box") << QSizeF(1920, 1080) << QRect(0, 0, 800, 300) << QRect(133, 0, 533, 300);
    QTest::newRow("16:9 in a tall box") << QSizeF(1920, 1080) << QRect(10, 20, 320, 400) << QRect(10, 130, 320, 180);
    QTest::newRow("9:16 in a wide box") << QSizeF(1080, 1920) << QRect(0, 0, 600, 320) << QRect(210, 0, 180, 320);
    QTest::newRow("1:1 exact") << QSizeF(500, 500) << QRect(5, 5, 100, 100) << QRect(5, 5, 100, 100);
    QTest::newRow("empty bounds") << QSizeF(1920, 1080) << QRect(0, 0, 0, 100) << QRect();
    QTest::newRow("no picture") << QSizeF() << QRect(0, 0, 100, 100) << QRect();
}

void tst_QMAVPreView::fittedRect()
{
    QFETCH(QSizeF, picture);
    QFETCH(QRect, bounds);
    QFETCH(QRect, fitted);
    const QRect result = QMAVPreView::fittedRect(picture, bounds);
    QCOMPARE(result, fitted);
    if (!result.isEmpty())
        QVERIFY(bounds.contains(result));
}

void tst_QMAVPreView::pictureFollowsTheEngineRatio_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<double>("aspect");
    QTest::newRow("16:9") << 0 << 16.0 / 9.0;
    QTest::newRow("9:16") << 1 << 9.0 / 16.0;
    QTest::newRow("4:3") << 2 << 4.0 / 3.0;
    QTest::newRow("3:4") << 3 << 3.0 / 4.0;
    QTest::newRow("1:1") << 4 << 1.0;
}

void tst_QMAVPreView::pictureFollowsTheEngineRatio()
{
    QFETCH(int, ratio);
    QFETCH(double, aspect);
    QWidget host;
    auto *view = loadForNib<QMAVPreView>(&host);
    view->resize(900, 600);
    QVERIFY(QMAVDefaultSettings::SetEditFrameRatio(ratio));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationUpdatePreviewRatio);
    const QRect picture = view->pictureRect();
    QVERIFY(!picture.isEmpty());
    QVERIFY(qAbs(double(picture.width()) / picture.height() - aspect) < 0.01);
    QVERIFY(picture.top() >= QMAVPreView::kTitleHeight);
    QVERIFY(view->rect().contains(picture));
    // The player draws inside the picture area, within its edge line.
    QVERIFY(view->pictureView());
    QVERIFY(picture.contains(view->pictureView()->geometry()));
    QVERIFY(view->pictureView()->width() >= picture.width() - 2);
    QVERIFY(view->pictureView()->height() >= picture.height() - 2);
}

void tst_QMAVPreView::playerDrawsIntoThePictureView()
{
    QWidget host;
    auto *view = loadForNib<QMAVPreView>(&host);
    QCOMPARE(QMAVVideoPlayer::sharedInstance().playParentLayer(), view->pictureView());
    delete view; // the player is left with nothing to draw into, not a dangling view
    QCOMPARE(QMAVVideoPlayer::sharedInstance().playParentLayer(), nullptr);
    QMAVVideoPlayer::releaseSharedInstance();
}

void tst_QMAVPreView::titleFollowsTheLanguage()
{
    QWidget host;
    auto *view = loadForNib<QMAVPreView>(&host);
    QCOMPARE(view->titleText(), QStringLiteral("Preview"));
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
    QCOMPARE(view->titleText(), QStringLiteral("Vorschau"));
}

OVRIN_TEST_MAIN(tst_QMAVPreView)
#include "tst_QMAVPreView.moc"
