#pragma once
// Text in the Chinese code page of the layout files. Written as GB18030: the
// same bytes as GBK for every character GBK has, and no character is lost
// for the few it lacks.

#include <QByteArray>
#include <QString>

namespace printing {

QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

}  // namespace printing
