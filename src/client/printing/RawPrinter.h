#pragma once
// A receipt printer reached as the workstation names it: "host" or
// "host:port" (raw TCP, port 9100 unless given), a device file ("/dev/usb/lp0",
// a serial port set up beforehand with stty), or "cups:QUEUE" (handed to
// `lp -d QUEUE -o raw`). Bytes go to it as they are; nothing waits on the
// printer longer than the time given.

#include <QByteArray>
#include <QString>

namespace printing {

struct PrinterTarget {
    enum class Kind { None, Tcp, Device, Cups };
    Kind kind = Kind::None;
    QString host;         // Tcp
    quint16 port = 9100;  // Tcp
    QString path;         // Device
    QString queue;        // Cups

    // "" gives Kind::None; a text that names nothing usable too.
    static PrinterTarget parse(const QString& text);
    // As the cashier reads it in a message.
    QString describe() const;
};

// Whether what is sent needs paper: a receipt does, the drawer's pulse not.
enum class Paper { Needed, NotNeeded };

// Sends `bytes` to the printer within `timeoutMs` milliseconds in all. A TCP
// printer is asked for its paper sensor first (DLE EOT 4) and, for bytes
// that need paper, refused while it reports its paper out (paperOutMessage()).
// "" when the printer took the bytes, else why not (Chinese, for the cashier).
QString sendRaw(const PrinterTarget& target, const QByteArray& bytes, int timeoutMs = 2000,
                Paper paper = Paper::Needed);
QString paperOutMessage();

}  // namespace printing
