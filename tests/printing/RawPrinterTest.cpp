// The receipt printer's layer: the printer named as the workstation names
// it, bytes to a device file or a CUPS queue within the time given, and
// text laid out in the printer's columns.

#include "printing/EscPos.h"
#include "printing/RawPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using printing::EscPos;
using printing::PrinterTarget;
using printing::sendRaw;

// Each row gives the typed text, the kind it must parse to and describe()'s text. Every refused
// form comes back as None with an empty description.
TEST(RawPrinter, TargetIsReadAsTheWorkstationNamesIt) {
    using K = PrinterTarget::Kind;
    // A bare host gets port 9100, and surrounding spaces are dropped. Port 0, port 70000 and a
    // non-numeric port are refused, as are a cups: prefix with no queue name and a queue name that
    // starts with a dash.
    struct Case {
        const char* text;
        K kind;
        const char* where;  // describe()
    } cases[] = {
        {"", K::None, ""},
        {"192.168.1.50", K::Tcp, "192.168.1.50:9100"},
        {" printer.local:9101 ", K::Tcp, "printer.local:9101"},
        {"printer:0", K::None, ""},
        {"printer:70000", K::None, ""},
        {"printer:abc", K::None, ""},
        {"/dev/usb/lp0", K::Device, "/dev/usb/lp0"},
        {"cups:POS58", K::Cups, "cups:POS58"},
        {"cups:", K::None, ""},
        {"cups:-oraw", K::None, ""},  // never an option of lp
    };
    for (const Case& c : cases) {
        const PrinterTarget t = PrinterTarget::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.describe(), QString::fromLatin1(c.where)) << c.text;
    }
}

TEST(RawPrinter, DeviceFileGetsTheBytesAndAPrinterThatStopsTakingThemNeverHoldsTheTill) {
    QTemporaryDir dir;
    const QByteArray job("\x1b\x40\xb2\xe2\xca\xd4\n", 7);
    PrinterTarget file = PrinterTarget::parse(dir.filePath(u"lp0"_s));
    // The path does not exist yet and sendRaw does not create it, so opening fails until the empty
    // file is made on the next line.
    EXPECT_EQ(sendRaw(file, job), u"无法打开打印机"_s) << "no such device";
    QFile(dir.filePath(u"lp0"_s)).open(QIODevice::WriteOnly);
    // An empty string means the job went out, and the file then holds exactly the seven bytes.
    EXPECT_EQ(sendRaw(file, job), QString());
    QFile written(dir.filePath(u"lp0"_s));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), job);

    // a FIFO stands for a printer: nobody at the other end, then one that reads nothing
    const QString fifo = dir.filePath(u"serial"_s);
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const PrinterTarget port = PrinterTarget::parse(fifo);
    QElapsedTimer clock;
    clock.start();
    // No process has the FIFO open for reading, so opening it for writing cannot finish. The third
    // argument bounds the wait, and the open-failure text comes back.
    EXPECT_EQ(sendRaw(port, job, 300), u"无法打开打印机"_s);
    // Opened non-blocking so this open returns at once. This reader never reads, so everything
    // written stays in the pipe.
    const int reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // One MiB is more than the pipe holds, so the write stalls and sendRaw reports that the
    // printer does not answer instead of blocking.
    EXPECT_EQ(sendRaw(port, QByteArray(1 << 20, 'x'), 300), u"打印机无应答"_s) << "the pipe fills up";
    // The clock runs from before the first attempt, so both bounded sends together must finish
    // within two seconds.
    EXPECT_LT(clock.elapsed(), 2000);
    ::close(reader);
}

TEST(RawPrinter, CupsQueueGetsTheBytesRawThroughLpAndAQueueThatHangsIsGivenUp) {
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out"_s);
    // Writes a shell script named lp that stores its arguments in out.args and its standard input
    // in out. It then runs body, which decides the exit status or makes it hang.
    auto fakeLp = [&dir, &out](const QString& body) {
        QFile lp(dir.filePath(u"lp"_s));
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lp.write(
            (u"#!/bin/sh\necho \"$@\" > '"_s + out + u"'.args\ncat > '"_s + out + u"'\n"_s + body + u"\n"_s).toUtf8());
        lp.close();
        // Without the owner's execute bit the script could not be run as a command.
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    // The temporary directory goes first on PATH, so the lp that sendRaw starts is the script.
    qputenv("PATH", dir.path().toLocal8Bit() + ":" + path);
    const PrinterTarget queue = PrinterTarget::parse(u"cups:POS58"_s);
    const QByteArray job("\x1b\x40\xb2\xe2\xca\xd4\n", 7);

    fakeLp(u"exit 0"_s);
    EXPECT_EQ(sendRaw(queue, job), QString());
    QFile args(out + u".args"_s), bytes(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly) && bytes.open(QIODevice::ReadOnly));
    // The queue name after cups: becomes the argument of -d, and -o raw asks CUPS to pass the
    // bytes unchanged.
    EXPECT_EQ(args.readAll(), "-d POS58 -o raw\n");
    EXPECT_EQ(bytes.readAll(), job);

    fakeLp(u"exit 1"_s);
    // A non-zero exit of lp is reported as the queue refusing the receipt.
    EXPECT_EQ(sendRaw(queue, job), u"打印队列拒绝了小票"_s);
    fakeLp(u"sleep 10"_s);
    QElapsedTimer clock;
    clock.start();
    // lp sleeps far past the given bound, so sendRaw gives up and reports that the queue does not
    // answer.
    EXPECT_EQ(sendRaw(queue, job, 300), u"打印队列无应答"_s);
    EXPECT_LT(clock.elapsed(), 2000);
    // PATH is put back so that later tests find the real lp.
    qputenv("PATH", path);
}

TEST(EscPos, ChineseTakesTwoColumnsAndIsNeverCutInHalf) {
    // Each ASCII letter counts one column and each Chinese character two: 1 + 1 + 2 + 2 = 6.
    EXPECT_EQ(EscPos::width(u"ab中文"_s), 6);
    // Two characters take four columns, and a third would make six, more than five. So the third
    // character is left out whole rather than cut in half.
    EXPECT_EQ(EscPos::fit(u"可口可乐"_s, 5), u"可口"_s);
    EXPECT_EQ(EscPos::fit(u"a可口"_s, 4), u"a可"_s);
    // Each line is twelve columns wide.
    EscPos p(12);
    p.pair(u"合计："_s, u"9.50"_s).pair(u"一个很长的名字"_s, u"10.00"_s).line(u"a\x1b@b"_s);
    // The long name needs 14 columns, so it is cut to 12, and the amount goes right-aligned on a
    // line of its own as seven spaces and 10.00. In the last line the escape character is printed
    // as a space.
    EXPECT_EQ(p.bytes(),
              QByteArray("\xba\xcf\xbc\xc6\xa3\xba  9.50\n"                    // 6 + 2 + 4 columns
                         "\xd2\xbb\xb8\xf6\xba\xdc\xb3\xa4\xb5\xc4\xc3\xfb\n"  // too long: a line of its own, cut
                         "       10.00\n"
                         "a @b\n"));  // no command slips in with the text
}
