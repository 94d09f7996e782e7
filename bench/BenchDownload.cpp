/*
 * Measures what downloading a clip from an in-process local server costs in resident memory, where
 * the server answers with a body of no stated length that never ends. download() starts
 * EndlessServer on a free local port and builds a clip entity whose file is the server's URL, with
 * a "size" only when a listed size is given. It then starts the clip through the shared download
 * manager and spins the event loop until the manager reports the end. The server and the
 * connection receiver live on download()'s stack, so they serve and listen only during that one
 * call.
 */
#include "BenchDownload.h"

#include "BenchTool.h"

#include "Engine/Comm/QMHTTPClient.h"
#include "Model/QMAnimationDownloadManager.h"
#include "Model/QMReAnimationEntity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Turns the kilobyte counts read from the process status fields into megabytes; for example,
// 204800 kB gives 200.0.
double megabytes(qint64 kilobytes)
{
    return double(kilobytes) / 1024.0;
}

// Answers every request with a clip of no stated length that never ends.
class EndlessServer : public QObject
{
public:
    EndlessServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // Port 0 lets the system choose a free port, which url() reads back through serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    bool isListening() const { return m_server.isListening(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/c/Endless.mp4").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // A read is answered only when it holds the blank line that ends the request head, and
            // the "answered" property stops a second stream from starting on the same socket.
            if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            // With no Content-Length and "Connection: close", the client can only find the end of
            // the body by the connection closing, which this server never does.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n\r\n");
            const QByteArray piece(256 * 1024, 'v');
            const auto refill = [socket, piece] {
                // Appends 256 KiB pieces only while less than one piece is waiting, and
                // bytesWritten runs it again. Data therefore flows as fast as the client reads,
                // while the server's own buffer stays near one piece. For example, with 100 KiB
                // pending, one piece is added (356 KiB) and the loop stops.
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < piece.size())
                    socket->write(piece);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, refill);
            refill();
        });
    }

    QTcpServer m_server;
};

} // namespace

bool BenchDownload::download(qint64 listedBytes, QJsonObject *result, QString *error)
{
    EndlessServer server;
    if (!server.isListening()) {
        *error = QStringLiteral("no local server could be started");
        return false;
    }
    QJsonObject meta{{"width", 640}, {"height", 360}};
    // A negative listedBytes leaves "size" out, which models a catalogue entry with no stated
    // length.
    if (listedBytes >= 0)
        meta.insert(QStringLiteral("size"), double(listedBytes));
    const QJsonObject item{{"name", "Endless.mp4"}, {"file", server.url()}, {"meta", meta}};
    QString why;
    const auto clip = QMReAnimationEntity::initWithDictionary(item, &why);
    if (!clip) {
        *error = QStringLiteral("the clip is refused: %1").arg(why);
        return false;
    }
    // Any preview file left by an earlier run is removed, so "file_left" reports only what this
    // download left behind.
    QFile::remove(clip->previewPath());

    const qint64 before = BenchTool::processStatusField("VmRSS");
    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    bool ended = false;
    QString ending;
    // The receiver ends the connection when download() returns, so later signals from the shared
    // manager never touch these dead locals.
    QObject receiver;
    QObject::connect(&downloads, &QMAnimationDownloadManager::downloadFinished, &receiver,
                     [&](const QString &, bool, const QString &why) {
                         ended = true;
                         ending = why;
                     });
    QElapsedTimer timer;
    timer.start();
    if (!downloads.startDownload(clip)) {
        *error = QStringLiteral("the download was refused");
        return false;
    }
    // There is no deadline here: the loop ends only after downloadFinished has set ended.
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // What the ended transfer asked to be deleted goes now.
    for (int i = 0; i < 3; ++i) {
        // Three rounds let deletions that were posted while earlier ones ran also complete before
        // the second reading.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const qint64 after = BenchTool::processStatusField("VmRSS");

    result->insert(QStringLiteral("listed_bytes"), double(listedBytes));
    // This is the cap the HTTP client derives from the same listed size, so it can be set against
    // the peak reading.
    result->insert(QStringLiteral("limit_bytes"), double(QMHTTPClient::downloadLimitsForListedSize(listedBytes).maxBytes));
    result->insert(QStringLiteral("error"), ending);
    result->insert(QStringLiteral("file_left"), QFile::exists(clip->previewPath()));
    result->insert(QStringLiteral("seconds"), seconds);
    result->insert(QStringLiteral("rss_before_mb"), megabytes(before));
    // VmHWM is the peak resident size over the whole process life, so it also covers anything used
    // before this call.
    result->insert(QStringLiteral("peak_rss_mb"), megabytes(BenchTool::processStatusField("VmHWM")));
    result->insert(QStringLiteral("rss_after_mb"), megabytes(after));
    result->insert(QStringLiteral("rss_growth_mb"), megabytes(after - before));
    return true;
}
