#include "Preview/QMAVPreView.h"

#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {
const QColor kViewColor(24, 24, 25);
const QColor kTitleColor(205, 205, 208);
const QColor kPictureColor(0, 0, 0);
const QColor kPictureEdge(44, 44, 46);
} // namespace

QMAVPreView::QMAVPreView(QWidget *parent)
    : QMColorView(parent)
{
}

QMAVPreView::~QMAVPreView() = default;

void QMAVPreView::buildInterface()
{
    QMColorView::buildInterface();
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("previewTitle"));
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    m_titleLabel->setFont(font);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, kTitleColor);
    m_titleLabel->setPalette(palette);

    m_pictureView = new QWidget(this);
    m_pictureView->setObjectName(QStringLiteral("previewPicture"));
    m_pictureView->setAttribute(Qt::WA_OpaquePaintEvent);
}

void QMAVPreView::awakeFromNib()
{
    QMColorView::awakeFromNib();
    setColor(kViewColor);
    reloadTitle();
    updatePreviewRatio();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::NotificationUpdatePreviewRatio,
                       [this](const Notification &) { updatePreviewRatio(); });
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { reloadTitle(); });
    QMAVVideoPlayer::sharedInstance().setPlayParentLayer(m_pictureView);
}

QString QMAVPreView::titleText() const
{
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void QMAVPreView::reloadTitle()
{
    if (m_titleLabel)
        m_titleLabel->setText(AppSettings::GetAppLang(QStringLiteral("preview")));
}

void QMAVPreView::updatePreviewRatio()
{
    m_pictureSize = QMAVDefaultSettings::playFrameSize();
    placePictureView();
    update();
}

void QMAVPreView::placePictureView()
{
    if (m_pictureView)
        m_pictureView->setGeometry(pictureRect().adjusted(1, 1, -1, -1));
}

QRect QMAVPreView::fittedRect(const QSizeF &pictureSize, const QRect &bounds)
{
    if (bounds.width() <= 0 || bounds.height() <= 0 || pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return {};
    const double scale = std::min(bounds.width() / pictureSize.width(), bounds.height() / pictureSize.height());
    const int width = std::min(bounds.width(), int(std::lround(pictureSize.width() * scale)));
    const int height = std::min(bounds.height(), int(std::lround(pictureSize.height() * scale)));
    return QRect(bounds.x() + (bounds.width() - width) / 2, bounds.y() + (bounds.height() - height) / 2, width,
                 height);
}

QRect QMAVPreView::pictureRect() const
{
    const QRect body = rect().adjusted(kPictureMargin, kTitleHeight, -kPictureMargin, -kPictureMargin);
    return fittedRect(m_pictureSize, body);
}

void QMAVPreView::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    if (m_titleLabel)
        m_titleLabel->setGeometry(kPictureMargin, 0, qMax(0, width() - 2 * kPictureMargin), kTitleHeight);
    placePictureView();
}

void QMAVPreView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    const QRect picture = pictureRect();
    if (picture.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(picture, kPictureColor);
    painter.setPen(kPictureEdge);
    painter.drawRect(picture.adjusted(0, 0, -1, -1));
}
