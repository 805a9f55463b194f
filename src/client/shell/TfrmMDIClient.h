#pragma once
// The business navigation window: page buttons on the left, pictures and
// report links on the right; every item runs the menu item of its name.
// Walked by keyboard: Tab goes through the page buttons and then the items of
// the page shown; the arrow keys move between page buttons (Up/Down, which
// also shows the page) and between items (by their place on the page); Enter
// or Space opens the focused item or shows the focused button's page.

#include <QWidget>

class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

// A picture with its caption below; a click on the picture acts, and so do
// Enter and Space when the item has the focus (a frame then shows around it).
class TFrameBase : public QWidget {
    Q_OBJECT
public:
    TFrameBase(const QString& name, const QString& caption, const QColor& color, QWidget* parent);
    QToolButton* picture() const { return m_picture; }
    QLabel* captionLabel() const { return m_caption; }
    QString caption() const;

signals:
    void clicked(const QString& name);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QToolButton* m_picture;
    QLabel* m_caption;
};

// A picture with a link caption: report items act on the caption.
class TFrameReport : public TFrameBase {
    Q_OBJECT
public:
    TFrameReport(const QString& name, const QString& caption, const QColor& color, bool report, QWidget* parent);
};

class TfrmMDIClient : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMDIClient(QWidget* mainWindow);

    QStackedWidget* PageControl1;
    QFrame* Shape1;
    QLabel* lblTitle;

    // Selects the page of a flat button (as its click does).
    void flatButtonClick(QToolButton* button);
    QToolButton* flatButton(const QString& name) const;
    // Frames and link labels of every page.
    QList<QWidget*> items() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* addPage(const QString& title);
    void addItem(QWidget* page, int index, const char* name, const QString& caption, bool report, bool visible = true);
    void itemClicked(const QString& name);
    void applyRights();
    // Arrow keys: the item or page button the focus moves to (null: none that way).
    QWidget* itemToward(QWidget* from, int key) const;
    QToolButton* buttonToward(QToolButton* from, int key) const;
    QList<QWidget*> reachableItems() const;

    QWidget* m_main;
    QWidget* m_left;
    QList<QToolButton*> m_buttons;
    QList<QWidget*> m_items;
    QColor m_pageColor;
};
