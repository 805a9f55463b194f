#pragma once
// A button that shows a colour and lets the user choose another.

#include <QColor>
#include <QPushButton>

namespace printing {

class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& objectName, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

private:
    QColor m_color = Qt::white;
};

}  // namespace printing
