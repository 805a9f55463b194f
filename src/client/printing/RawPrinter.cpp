/*
 * Sends already-formatted receipt bytes straight to a printer reached by TCP host and port, by
 * device path, or by CUPS queue through lp. PrinterTarget::parse turns the typed setting into one
 * of these kinds. sendRaw dispatches to the matching sender under one deadline that covers every
 * step. Each sender returns an empty string on success or a short message on failure, and the TCP
 * path can first ask the printer for its paper state.
 */
#include "RawPrinter.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace printing {

PrinterTarget PrinterTarget::parse(const QString& typed) {
    PrinterTarget t;
    const QString text = typed.trimmed();
    if (text.isEmpty()) return t;
    // The prefix match ignores case; an empty queue, or one starting with '-', leaves kind None so
    // lp never reads it as an option.
    if (text.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
        t.queue = text.mid(5).trimmed();
        // a queue name is handed to lp as one argument, never to a shell
        if (!t.queue.isEmpty() && !t.queue.startsWith(QLatin1Char('-'))) t.kind = Kind::Cups;
        return t;
    }
    // A leading slash marks a device file, which is used exactly as typed.
    if (text.startsWith(QLatin1Char('/'))) {
        t.kind = Kind::Device;
        t.path = text;
        return t;
    }
    QString host = text;
    const int colon = int(text.lastIndexOf(QLatin1Char(':')));
    if (colon > 0 && text.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const uint port = text.mid(colon + 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) return t;
        t.port = quint16(port);
        host = text.left(colon);
    }
    t.kind = Kind::Tcp;
    t.host = host;
    return t;
}

QString PrinterTarget::describe() const {
    switch (kind) {
    case Kind::Tcp: return host + QLatin1Char(':') + QString::number(port);
    case Kind::Device: return path;
    case Kind::Cups: return QStringLiteral("cups:") + queue;
    case Kind::None: break;
    }
    return QString();
}

namespace {

// Negative remaining times are clamped to 0, so a wait started after the deadline returns at once.
int remaining(const QDeadlineTimer& d) { return int(qMax<qint64>(0, d.remainingTime())); }

QString sendTcp(const PrinterTarget& t, const QByteArray& bytes, const QDeadlineTimer& deadline, Paper paper) {
    QTcpSocket socket;
    // an address connects within the deadline; a host name is looked up
    // first, as long as the resolver takes (the settings ask for addresses)
    socket.connectToHost(t.host, t.port);
    if (!socket.waitForConnected(remaining(deadline))) return QStringLiteral("打印机无应答");
    // DLE EOT 4: the paper roll sensor. A printer that does not answer in a
    // moment is printed to anyway; one whose paper is out gets nothing, so
    // that the receipt is reprinted whole.
    if (paper == Paper::Needed) {
        socket.write(QByteArray("\x10\x04\x04", 3));
        socket.flush();
        // The status wait is capped at 300 ms, and no reply means printing goes ahead.
        if (socket.waitForReadyRead(qMin(300, remaining(deadline)))) {
            const QByteArray status = socket.read(1);
            if (!status.isEmpty() && (uchar(status.at(0)) & 0x60) == 0x60) return paperOutMessage();
        }
    }
    socket.write(bytes);
    // Loops until Qt's write buffer is empty, with each wait bounded by what is left of the
    // deadline.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining(deadline))) return QStringLiteral("打印机未接收数据");
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(qMin(200, remaining(deadline)));
    return QString();
}

QString sendDevice(const PrinterTarget& t, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    // non-blocking: a printer that stops taking bytes cannot hold the till
    const int fd = ::open(t.path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return QStringLiteral("无法打开打印机");
    qsizetype done = 0;
    QString failure;
    // A partial write advances done and continues. A zero write, EAGAIN, EWOULDBLOCK or EINTR
    // waits for POLLOUT within the remaining time, and any other errno fails.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            failure = QStringLiteral("打印机未接收数据");
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        const int wait = remaining(deadline);
        if (wait == 0 || ::poll(&p, 1, wait) <= 0) {
            failure = QStringLiteral("打印机无应答");
            break;
        }
    }
    ::close(fd);
    return failure;
}

QString sendCups(const PrinterTarget& t, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    QProcess lp;
    // The "-o raw" option asks CUPS to pass the bytes through unfiltered.
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), t.queue, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(remaining(deadline))) return QStringLiteral("无法启动lp");
    lp.write(bytes);
    // Closing the write channel gives lp end of input, without which it would keep waiting for
    // more.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(remaining(deadline))) {
        // A stuck lp is killed and briefly reaped so the process does not outlive the call.
        lp.kill();
        lp.waitForFinished(200);
        return QStringLiteral("打印队列无应答");
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) return QStringLiteral("打印队列拒绝了小票");
    return QString();
}

}  // namespace

QString paperOutMessage() { return QStringLiteral("打印机缺纸"); }

QString sendRaw(const PrinterTarget& target, const QByteArray& bytes, int timeoutMs, Paper paper) {
    // Connecting, writing and every wait in the chosen sender all draw from this one timeoutMs
    // budget.
    const QDeadlineTimer deadline(timeoutMs);
    switch (target.kind) {
    case PrinterTarget::Kind::Tcp: return sendTcp(target, bytes, deadline, paper);
    case PrinterTarget::Kind::Device: return sendDevice(target, bytes, deadline);
    case PrinterTarget::Kind::Cups: return sendCups(target, bytes, deadline);
    case PrinterTarget::Kind::None: break;
    }
    return QStringLiteral("没有设置打印机");
}

}  // namespace printing
