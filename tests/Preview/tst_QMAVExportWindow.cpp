/*
 * Tests the export dialog from opening to hand-off: its defaults, the resolutions for each project
 * ratio, modes and tabs, folder choice, writing the shared export record, refusing bad names, and
 * opening the progress window. initTestCase installs an exporter factory that returns an empty
 * Exporter, so the progress window the dialog opens runs no export. init makes a fresh host, sets
 * the preview ratio to 0 and empties the export folder so name numbering starts from nothing.
 * open() installs an OK action that adds its answer to m_answers, which shows whether and how
 * often the dialog confirmed.
 */
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVEditTools.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton2.h"
#include "Platform/UserDefaults.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "Preview/QMAVExportWindow.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Controls/DialogTestSupport.h"
#include "Controls/QMComboBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace DialogTest;

class tst_QMAVExportWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;
    // Sum of the answers passed to the OK action. It stays zero while the dialog has not
    // confirmed.
    int m_answers = 0;

    QMAVExportWindow *open(int mode = QMAVExportWindow::kModeUnset)
    {
        // The OK action is installed only on a dialog that opened.
        QMAVExportWindow *dialog = QMAVExportWindow::showExportWindowWithMode(m_host->contextView(), mode);
        if (dialog)
            dialog->setOkAction([this](int answer) { m_answers += answer; });
        return dialog;
    }

    static void touch(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        UserDefaults::standardUserDefaults().resetForTests();
        AppSettings::SetAppLanguage(QStringLiteral("en"));
        // The dialog's own opener would start a real export: none here.
        QMAVExportProgressWindow::setExporterFactory([](QObject *) { return QMAVExportProgressWindow::Exporter{}; });
    }

    void init()
    {
        m_host = shownHost();
        QVERIFY(m_host);
        m_answers = 0;
        // Ratio 0 is 16:9, whose first resolution is 1280x720.
        QMAVBuilder::sharedInstance().setPreViewRatio(0);
        // Emptied and recreated, so the only files present are those the test creates.
        QDir(AppSettings::exportFileDir()).removeRecursively();
        QDir().mkpath(AppSettings::exportFileDir());
    }

    void cleanup()
    {
        m_host.reset();
    }

    void opensInFormatModeWithAFreeName()
    {
        // _1 and a lower-case _2 with another extension are both taken, so the dialog offers
        // MyVideo_3.
        touch(AppSettings::exportFileDir() + QStringLiteral("/MyVideo_1.MP4"));
        touch(AppSettings::exportFileDir() + QStringLiteral("/myvideo_2.mov"));
        QMAVExportWindow *dialog = open();
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), QMAVExportWindow::kSize);
        QVERIFY(dialog->maskWindow());
        QVERIFY(dialog->minButton()->isHidden());
        QVERIFY(dialog->zoomButton()->isHidden());
        QCOMPARE(dialog->nameEditField()->text(), QStringLiteral("MyVideo_3"));
        QCOMPARE(dialog->formatBox()->shownText(), QStringLiteral("MP4"));
        QVERIFY(dialog->formatBox()->imageList().isEmpty());
        QVERIFY(dialog->formatBtn()->isSelected());
        QVERIFY(!dialog->DeviceBtn()->isSelected());
        QCOMPARE(dialog->positionBox()->shownText(), AppSettings::exportFileDir());
        QCOMPARE(dialog->positionBox()->textList().size(), 5);
        QCOMPARE(dialog->solutionBox()->shownText(), QStringLiteral("1280x720"));
        QVERIFY(!dialog->solutionBox()->isHidden());
        QCOMPARE(dialog->title(), AppSettings::GetAppLang("export"));
        dialog->onCancelAction();
    }

    void resolutionsFollowTheProjectRatio_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("9:16") << 1 << "360x640" << 4;
        QTest::newRow("1:1") << 4 << "720x720" << 4;
        QTest::newRow("4:3") << 2 << "1024x768" << 6;
    }

    void resolutionsFollowTheProjectRatio()
    {
        QFETCH(int, ratio);
        QFETCH(QString, first);
        QFETCH(int, count);
        // setPreViewRatio reports whether it accepted the ratio.
        QVERIFY(QMAVBuilder::sharedInstance().setPreViewRatio(ratio));
        QMAVExportWindow *dialog = open();
        QCOMPARE(dialog->solutionBox()->shownText(), first);
        QCOMPARE(dialog->solutionBox()->textList().size(), count);
        dialog->onCancelAction();
    }

    void modesAndTabs()
    {
        // Mode 1 is device export: the format box lists devices, iPhone first with its icon.
        QMAVExportWindow *dialog = open(1);
        QCOMPARE(dialog->exportType(), 1);
        QCOMPARE(dialog->formatBox()->shownText(), QStringLiteral("iPhone"));
        QCOMPARE(dialog->formatBox()->iconImage(), QStringLiteral("slectiPhone"));
        QCOMPARE(dialog->formatBox()->textList(), dialog->deviceArray());
        QVERIFY(dialog->DeviceBtn()->isSelected());
        QVERIFY(!dialog->formatBtn()->isSelected());

        // Mode 2 is audio: M4A is shown, and the resolution box and its label are hidden.
        dialog->setExportType(2);
        QCOMPARE(dialog->formatBox()->shownText(), QStringLiteral("M4A"));
        QVERIFY(dialog->solutionBox()->isHidden());
        QVERIFY(dialog->solutionField()->isHidden());

        // Switching to the format tab shows the formats and resolutions again but keeps the export
        // type.
        dialog->onSelectFormatAction(dialog->formatBtn());
        QCOMPARE(dialog->formatBox()->shownText(), QStringLiteral("MP4"));
        QCOMPARE(dialog->formatBox()->textList(), dialog->formatArray());
        QVERIFY(dialog->formatBox()->imageList().isEmpty());
        QVERIFY(!dialog->solutionBox()->isHidden());
        QCOMPARE(dialog->exportType(), 2);   // tabs leave the mode alone

        // Choosing M4A hides the resolutions and choosing MOV shows them again.
        dialog->formatChosen(QStringLiteral("M4A"));
        QVERIFY(dialog->solutionBox()->isHidden());
        dialog->formatChosen(QStringLiteral("MOV"));
        QVERIFY(!dialog->solutionBox()->isHidden());

        dialog->setExportType(7);   // unknown: nothing changes
        QCOMPARE(dialog->formatBox()->shownText(), QStringLiteral("MP4"));
        dialog->onCancelAction();
    }

    void folderChoices()
    {
        QMAVExportWindow *dialog = open();
        QString chosen;
        int asked = 0;
        // Stands in for the folder picker. It returns chosen, which is empty at first and is
        // treated as cancelled.
        dialog->setFolderChooser([&](const QString &start) {
            ++asked;
            // Wrapped in a void lambda because QCOMPARE returns from the enclosing function, which
            // here returns QString.
            [&] { QCOMPARE(start, AppSettings::documentDir()); }();
            return chosen;
        });
        QMComboBox *box = dialog->positionBox();
        dialog->positionChosen(AppSettings::GetAppLang("Desktop"));
        QCOMPARE(box->shownText(), AppSettings::desktopDir());
        // An entry not in the list falls back to the export folder.
        dialog->positionChosen(QStringLiteral("Zendaro"));
        QCOMPARE(box->shownText(), AppSettings::exportFileDir());
        dialog->positionChosen(AppSettings::GetAppLang("Downloads"));
        QCOMPARE(box->shownText(), AppSettings::downloadDir());

        // "Others" cancelled: the folder shown before stays.
        QMAVEditTools::instance().setOpenWorkType(0);
        box->setTitle(AppSettings::GetAppLang("Others"));   // the box shows the chosen entry first
        // Others asks the picker once and sets openWorkType to 1. The empty answer leaves
        // Downloads shown.
        dialog->positionChosen(AppSettings::GetAppLang("Others"));
        QCOMPARE(asked, 1);
        QCOMPARE(QMAVEditTools::instance().openWorkType(), 1);
        QCOMPARE(box->shownText(), AppSettings::downloadDir());

        chosen = TestEnvironment::home();
        dialog->positionChosen(AppSettings::GetAppLang("Others"));
        QCOMPARE(box->shownText(), chosen);

        // After a folder was picked, an unknown entry keeps the picked folder rather than the
        // default.
        dialog->positionChosen(QStringLiteral("nothing of the list"));
        QCOMPARE(box->shownText(), chosen);
        dialog->onCancelAction();
    }

    void exportWritesTheRecord()
    {
        // Cleared first, so every field checked below must come from the dialog.
        QMAVExportTools::tools().setParameter(QMAVExportParameter());
        QPointer<QMAVExportWindow> dialog = open(2);
        dialog->nameEditField()->setText(QStringLiteral("Song"));
        dialog->onExportAction();
        QCOMPARE(m_answers, 1);
        QVERIFY(dialog->isDismissed());
        // A reference to the shared record, so the checks after the device export read what that
        // export wrote.
        const QMAVExportParameter &record = QMAVExportTools::tools().parameter();
        QCOMPARE(record.fileName(), QStringLiteral("Song"));
        QCOMPARE(record.outputPath(), AppSettings::exportFileDir());
        QCOMPARE(record.format(), QStringLiteral("M4A"));
        QCOMPARE(record.solution(), QStringLiteral("1280x720"));   // also when hidden

        // A device export after it clears the format and names the device.
        dialog = open(1);
        // The second dialog keeps its default name and uses device mode.
        dialog->onExportAction();
        QCOMPARE(record.format(), QString());
        QCOMPARE(record.formatDevice(), QStringLiteral("iPhone"));
        // With the format cleared, the output path ends in .mp4.
        QCOMPARE(QMAVExportTools::outputFilePath(record).right(4), QStringLiteral(".mp4"));
        QCOMPARE(m_answers, 2);
    }

    void refusesANameThatIsNotAFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("slash") << "../../elsewhere";
    }

    void refusesANameThatIsNotAFileName()
    {
        QFETCH(QString, name);
        // Preset to show that a refused export leaves the record as it was.
        QMAVExportTools::tools().parameter().setFileName(QStringLiteral("before"));
        QMAVExportWindow *dialog = open();
        dialog->nameEditField()->setText(name);
        dialog->onExportAction();
        QVERIFY(!dialog->isDismissed());
        QCOMPARE(m_answers, 0);
        QCOMPARE(QMAVExportTools::tools().parameter().fileName(), QStringLiteral("before"));
        // A refused name marks the name field's frame red, and the dialog stays open.
        QCOMPARE(dialog->nameBgView()->borderColor(), QColor(221, 48, 48));
        // Cancel dismisses the dialog without calling the OK action.
        dialog->onCancelAction();
        QVERIFY(dialog->isDismissed());
        QCOMPARE(m_answers, 0);
    }

    void exportButtonOpensTheProgressWindow()
    {
        // Opened without open(), so no OK action is set and the export button takes the dialog's
        // own path to the progress window.
        QPointer<QMAVExportWindow> dialog = QMAVExportWindow::showExportWindowWithMode(m_host->contextView(), 0);
        clickCentre(dialog->exportBtn());
        QTRY_VERIFY(!dialog);
        QMAVExportProgressWindow *progress =
            QMBaseWindow::openPanelOfClass<QMAVExportProgressWindow>(m_host->contextView());
        QVERIFY(progress);
        QCOMPARE(progress->size(), QMAVExportProgressWindow::kSize);
        QVERIFY(progress->zoomButton()->isHidden());
        progress->dismissWindow();
    }
};

OVRIN_TEST_MAIN(tst_QMAVExportWindow)
#include "tst_QMAVExportWindow.moc"
