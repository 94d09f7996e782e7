// A title typed on the picture far wider than the picture, in a portrait
// project, as a user types it in the main window: the exported file shows it
// as the paused preview does, the part of it that lies on the picture.

#include "ClipWindowSteps.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Panels/QMEditFooter.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportWindow.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Preview/QMTextFieldEdit.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMTimelineCommands.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppSettings.h"
#include "Controls/QMComboBox.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;
using namespace ClipWindowSteps;

namespace {

// The mean difference (0–255) of two pictures of one size within @p area.
double differenceIn(const QImage &a, const QImage &b, const QRect &area)
{
    return CompositionTestSupport::meanDifference(a.copy(area), b.copy(area));
}

} // namespace

class tst_LongTitleExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aTitleWiderThanThePictureExportsAsThePreviewShowsIt();

private:
    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<FakeSystemServices> m_services;
    std::unique_ptr<AppDelegate> m_delegate;
    QTemporaryDir m_media;
};

void tst_LongTitleExport::init()
{
    resetProgram();
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_services = std::make_unique<FakeSystemServices>();
    m_delegate = std::make_unique<AppDelegate>();
    m_delegate->setExitFunction([] {});
    // A 9:16 project, as a phone's.
    AppSettings::setDefaultFrameRatio(1);
    m_delegate->applicationDidFinishLaunching();
    QVERIFY(m_delegate->mainWindow());
    QDir(AppSettings::exportFileDir()).removeRecursively();
}

void tst_LongTitleExport::cleanup()
{
    AppDelegate::stopRunningExport();
    QMAVExportWindow::setQuestionAsker({});
    m_delegate.reset();
    m_services.reset();
    m_prompts.reset();
    resetProgram();
    setDispatchTimeScale(1.0);
}

void tst_LongTitleExport::aTitleWiderThanThePictureExportsAsThePreviewShowsIt()
{
    QMMainWindow *window = m_delegate->mainWindow();
    window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 1);
    const QString clip = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("phone.mp4"), QColor(20, 40, 120), 2.0,
                                                   QSize(72, 128), false);
    QVERIFY(!clip.isEmpty());
    QMTimelineCommands &commands = manager().commands();
    QVERIFY(commands.addMedia(clip, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addTemplate(0, QMAVTrackCode::Text));
    const auto title = std::dynamic_pointer_cast<QMAVRichTextItem>(itemsOf(QMAVTrackCode::Text).value(0));
    QVERIFY(title && !title->textArray().isEmpty());
    const std::shared_ptr<QMAVTextLayerItem> layer = title->textArray().first();

    // A double click on the title's clip puts its box on the picture; the text is typed into it.
    QWidget *grab = shownClip(window, title)->dragView();
    QTest::mouseClick(grab, Qt::LeftButton, {}, grab->rect().center());
    QTest::mouseDClick(grab, Qt::LeftButton, {}, grab->rect().center());
    auto *overlay = window->findChild<QMAVPlayerWrapperView *>();
    QVERIFY(overlay);
    QTRY_VERIFY(!overlay->dragViews().isEmpty());
    QMAVTextEditDragView *box = nullptr;
    for (QMBasicDragView *view : overlay->dragViews())
        if (auto *text = qobject_cast<QMAVTextEditDragView *>(view); text && text->stackItem() == layer)
            box = text;
    QVERIFY(box);
    QMTextFieldEdit *field = box->textFild();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, field->height() / 2));
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Latin typed on the keyboard; Japanese, Arabic and emoji come from the input method.
    const QStringList pieces{QStringLiteral("Sunset over the river "), QStringLiteral("京都の夕焼けと川"),
                             QStringLiteral(" غروب الشمس فوق النهر "), QStringLiteral("🌅🎉✨ ")};
    QString typed;
    for (int i = 0; typed.size() < 500; ++i) {
        const QString piece = pieces.at(i % pieces.size());
        if (i % pieces.size() == 0) {
            QTest::keyClicks(field, piece);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(piece);
            QCoreApplication::sendEvent(field, &commit);
        }
        typed += piece;
    }
    QCOMPARE(field->text(), typed);
    QTRY_COMPARE(layer->text(), typed);
    // One line, its box far wider than the 720-point-wide picture.
    QTRY_COMPARE(layer->frame(), box->contentRect());
    QVERIFY2(layer->frame().width() > 20 * QMAVDefaultSettings::playFrameSize().width(),
             qPrintable(QString::number(layer->frame().width())));

    // The panel's OK, then a click on the main clip, ends the edit: the preview's own picture
    // draws the title; paused at 1 s.
    auto *footer = window->editPanel() ? window->editPanel()->findChild<QMEditFooter *>() : nullptr;
    QVERIFY(footer);
    clickButton(footer->sureBtn());
    clickClip(shownClip(window, itemsOf(QMAVTrackCode::MainVideo).value(0)));
    QTRY_VERIFY(overlay->dragViews().isEmpty());
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QMAVVideoPlayer::sharedInstance().pause();
    QMAVVideoPlayer::sharedInstance().seekToTime(CMTimeMake(600, 600));
    QTRY_COMPARE(overlay->pictureSeconds(), 1.0);
    const QImage preview = overlay->picture();
    QVERIFY(!preview.isNull());
    // Where the text lies on the preview's picture, and that picture without the title.
    const QRect band = QMDragBoxGeometry::viewRectForFrame(layer->frame(), QMAVDefaultSettings::playFrameSize(),
                                                           QRectF(QPointF(0, 0), QSizeF(preview.size())))
                           .toAlignedRect()
                           .intersected(preview.rect());
    QVERIFY(!band.isEmpty());
    QMAVRenderSnapshot::CaptureOptions untitled;
    untitled.hiddenItems.insert(title.get());
    const QImage withoutTitle = QMAVCompositor().compose(
        *QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance(), untitled), 1.0, preview.size());
    const double titleShows = differenceIn(preview, withoutTitle, band);
    QVERIFY2(titleShows > 4.0, qPrintable(QString::number(titleShows)));

    // Exported from the edit bar at 720x1280, a point a pixel.
    clickButton(window->trackView()->editBar()->trackExportBtn());
    QPointer<QMAVExportWindow> dialog = QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window);
    QVERIFY(dialog);
    dialog->solutionBox()->setTitle(QStringLiteral("720x1280"));
    const QString movie = QDir(AppSettings::exportFileDir()).filePath(dialog->nameEditField()->text() + ".MP4");
    clickButton(dialog->exportBtn());
    QTRY_VERIFY(!dialog);
    QMAVExportProgressWindow *progress = QMBaseWindow::openPanelOfClass<QMAVExportProgressWindow>(window);
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(progress->successView()->isVisible(), 120000);
    QCOMPARE(progress->successImageName(), QStringLiteral("iconOK"));

    // The file's picture at 1 s, at the preview's size, is the preview's: the title is in it.
    QMAVFrameSource source(movie);
    const QMAVVideoFramePtr frame = source.frameAtTime(1.0, preview.size(), QImage::Format_RGB32);
    QVERIFY(frame);
    const QImage exported = frame->image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(exported.size(), preview.size());
    const double fromPreview = differenceIn(exported, preview.convertToFormat(QImage::Format_RGB32), band);
    QVERIFY2(fromPreview < titleShows / 3, qPrintable(QStringLiteral("%1 %2").arg(fromPreview).arg(titleShows)));
    const double belowTheTitle = differenceIn(exported, preview.convertToFormat(QImage::Format_RGB32),
                                              QRect(0, band.bottom() + 8, preview.width(), 20).intersected(preview.rect()));
    QVERIFY2(belowTheTitle < 6.0, qPrintable(QString::number(belowTheTitle)));
}

OVRIN_TEST_MAIN(tst_LongTitleExport)
#include "tst_LongTitleExport.moc"
