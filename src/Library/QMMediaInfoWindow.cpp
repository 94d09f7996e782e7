/*
 * Shows the details of one media record as caption/value label pairs, a path, a size, a duration
 * and up to two blocks of four format lines, with an OK button. The labels and button are made in
 * buildInterface(), and awakeFromNib() then styles them and fills in the fixed captions. Every
 * resize lays them out afresh in one column from the top. setEntity() fills the values by the
 * record's kind and rewrites the captions that depend on it.
 */
#include "Library/QMMediaInfoWindow.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Utils/AppSettings.h"

#include <QLabel>

namespace {
// Captions sit at x 30 and are 120 wide, so values start at x 150. Single rows are 22 tall.
constexpr int kLeft = 30;
constexpr int kCaptionWidth = 120;
constexpr int kRowHeight = 22;

// Looks @p key up in the current language and appends a colon, the form every caption takes.
QString caption(const char *key)
{
    return QStringLiteral("%1:").arg(AppSettings::GetAppLang(QString::fromLatin1(key)));
}

// Captions are bold, darker and on one line. Values are lighter and wrap. Both can be selected
// with the mouse, so a path can be copied.
QLabel *makeLabel(QWidget *parent, bool isCaption)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(isCaption);
    label->setFont(font);
    label->setStyleSheet(isCaption ? QStringLiteral("color: #333333;") : QStringLiteral("color: #555555;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(!isCaption);
    return label;
}
} // namespace

QMMediaInfoWindow::QMMediaInfoWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMMediaInfoWindow::~QMMediaInfoWindow() = default;

void QMMediaInfoWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    QWidget *content = contextView();
    m_positionTitle = makeLabel(content, true);
    m_positionTextField = makeLabel(content, false);
    // The path value is three rows tall, so its text starts at the top rather than sitting in the
    // middle.
    m_positionTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sizeTitle = makeLabel(content, true);
    m_sizeTextField = makeLabel(content, false);
    m_timeTitle = makeLabel(content, true);
    m_timeTextField = makeLabel(content, false);
    m_firstFormatTitle = makeLabel(content, true);
    m_secondFormatTitle = makeLabel(content, true);
    // Four value rows for each of the two format blocks.
    for (int i = 0; i < 4; ++i) {
        m_firstFormat[i] = makeLabel(content, false);
        m_secondFormat[i] = makeLabel(content, false);
    }
    m_sureButton = new QMHoverButton(content);
    m_sureButton->setObjectName(QStringLiteral("sureButton"));
    m_sureButton->setAction([this](QMHoverButton *) { onSureAction(); });
}

void QMMediaInfoWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    // The OK button is named the window's default button before the styling pass.
    setDefaultButton(m_sureButton);
    setupUI();
}

void QMMediaInfoWindow::setupUI()
{
    contextView()->setBgColor(Qt::white);
    setTitle(AppSettings::GetAppLang(QStringLiteral("detail")));
    m_positionTitle->setText(caption("path"));
    m_sizeTitle->setText(caption("filesize"));
    m_timeTitle->setText(caption("duration"));
    titleBar()->setBgColor(QColor(15, 15, 15));
    contextView()->setBgColor(Qt::white);
    m_sureButton->setHasBorder(true);
    m_sureButton->setBorderColor(QColor(224, 224, 224));
    m_sureButton->setBorderLineWith(1);
    m_sureButton->setBorderRadius(6);
    m_sureButton->setBackgroundColor(QColor(22, 108, 221));
    m_sureButton->setBackgroundHoverColor(QColor(98, 163, 223));
    m_sureButton->setTitleColor(Qt::white);
    m_sureButton->setTitleHoverColor(Qt::white);
    m_sureButton->setTitleDownColor(Qt::white);
    m_sureButton->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
}

void QMMediaInfoWindow::resizeEvent(QResizeEvent *event)
{
    QMBaseWindow::resizeEvent(event);
    // A resize can arrive before buildInterface() has run. The button is made last there, so its
    // presence means every label exists.
    if (!m_sureButton)
        return;
    const int valueX = kLeft + kCaptionWidth;
    // With the 420-wide panel: valueX is 150 and values are 420 − 150 − 30 = 240 wide. The width
    // never falls below 40.
    const int valueWidth = qMax(40, width() - valueX - kLeft);
    int y = titleBarHeight() + 24;
    // Places one caption/value pair at the running y, then moves y down by the value's height plus
    // 10. For example, the three-row path moves y by 66 + 10 = 76.
    auto row = [&](QLabel *title, QLabel *value, int lines) {
        if (title)
            title->setGeometry(kLeft, y, kCaptionWidth, kRowHeight);
        if (value)
            value->setGeometry(valueX, y, valueWidth, kRowHeight * lines);
        y += kRowHeight * lines + 10;
    };
    row(m_positionTitle, m_positionTextField, 3);
    row(m_sizeTitle, m_sizeTextField, 1);
    row(m_timeTitle, m_timeTextField, 1);
    y += 8;
    // Format block titles span the width inside both margins. Their value rows are indented a
    // further 16.
    m_firstFormatTitle->setGeometry(kLeft, y, width() - 2 * kLeft, kRowHeight);
    y += kRowHeight + 6;
    for (QLabel *value : m_firstFormat) {
        value->setGeometry(kLeft + 16, y, width() - 2 * kLeft - 16, kRowHeight);
        y += kRowHeight + 4;
    }
    y += 12;
    m_secondFormatTitle->setGeometry(kLeft, y, width() - 2 * kLeft, kRowHeight);
    y += kRowHeight + 6;
    for (QLabel *value : m_secondFormat) {
        value->setGeometry(kLeft + 16, y, width() - 2 * kLeft - 16, kRowHeight);
        y += kRowHeight + 4;
    }
    // The button sits 100 × 32 at the bottom right, 30 in from the side and 52 up from the bottom,
    // and is raised above any label whose rows reach it.
    m_sureButton->setGeometry(width() - kLeft - 100, height() - 52, 100, 32);
    m_sureButton->raise();
}

void QMMediaInfoWindow::setEntity(const QMResourceEntityPtr &record)
{
    // A null record leaves every row as it was.
    if (!record)
        return;
    // Sets a label's text, with a null string clearing it.
    auto fill = [](QLabel *label, const QString &text) { label->setText(text.isNull() ? QString() : text); };
    // Kinds are tried in the order video, audio, picture, and the first that matches fills the
    // rows.
    if (auto video = std::dynamic_pointer_cast<QMReVideoEntity>(record)) {
        m_positionTextField->setText(video->filePath());
        m_sizeTextField->setText(video->fileSize());
        m_timeTextField->setText(video->duration());
        m_firstFormatTitle->setText(caption("video_format"));
        fill(m_firstFormat[0], video->videoFormat());
        fill(m_firstFormat[1], video->videoPixFrame());
        fill(m_firstFormat[2], video->videoFps());
        fill(m_firstFormat[3], video->videoBitRate());
        m_secondFormatTitle->setText(caption("audio_format"));
        fill(m_secondFormat[0], video->audioFormat());
        fill(m_secondFormat[1], video->audioChannel());
        fill(m_secondFormat[2], video->audioHz());
        fill(m_secondFormat[3], video->audioBitRate());
    } else if (auto audio = std::dynamic_pointer_cast<QMReAudioEntity>(record)) {
        m_positionTextField->setText(audio->filePath());
        m_sizeTextField->setText(audio->fileSize());
        m_timeTextField->setText(audio->duration());
        m_firstFormatTitle->setText(caption("audio_format"));
        fill(m_firstFormat[0], audio->audioFormat());
        fill(m_firstFormat[1], audio->audioChannel());
        fill(m_firstFormat[2], audio->audioHz());
        fill(m_firstFormat[3], audio->audioBitRate());
    } else if (auto image = std::dynamic_pointer_cast<QMReImageEntity>(record)) {
        m_positionTextField->setText(image->filePath());
        m_sizeTextField->setText(image->fileSize());
        // The duration row becomes the format row of a picture.
        m_timeTitle->setText(caption("image_format"));
        fill(m_timeTextField, image->imageFormat());
        m_firstFormatTitle->setText(caption("image"));
        fill(m_firstFormat[0], image->imagePix());
    }
}

void QMMediaInfoWindow::onSureAction()
{
    // Closes the panel together with the mask it was shown over.
    dismissWindow();
}
