#pragma once
// The print designer: a caller's named print layouts (list page "资料打印")
// and the editor of one layout (page "打印设置 - [name]"); it previews and
// prints the caller's data set through a layout. It reads the data set only.

#include "LayoutStore.h"
#include "PrintLayout.h"
#include "PrintSource.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QButtonGroup;

namespace platform {
class DataGrid;
}

namespace printing {

class ColorButton;
class ColumnsTab;
class GridPartEditor;
class RichPartEditor;

class TfrmSetPrint : public QDialog {
    Q_OBJECT
public:
    // `root`: where the layout files live (empty: the user's data folder).
    explicit TfrmSetPrint(PrintSource source, QWidget* parent = nullptr, const QString& root = {});
    ~TfrmSetPrint() override;

    // Opens the designer modally for a window's grid (the ledgers' preview action).
    static void showFor(QWidget* caller, platform::DataGrid* grid);

    const LayoutStore& store() const { return m_store; }
    // The layout as the editor page shows it now.
    PrintLayout editedLayout() const;
    QString currentName() const;

    // List page.
    void addLayout();
    void editLayout();
    void saveLayoutAs();
    void deleteLayout();
    void previewLayout();
    void printLayout();
    // Editor page.
    void saveEdited();
    void initialiseEdited();
    void previewEdited();
    void backToList();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool readLayout(const QString& name, PrintLayout& layout);
    QWidget* buildListPage();
    QWidget* buildEditorPage();
    QWidget* buildContentTab();
    QWidget* buildTotalTab();
    QWidget* buildPaperTab();
    QWidget* buildSchematic();
    void loadEditor(const PrintLayout& layout);
    void updateButtons();
    void updateMarginBoxes();
    void selectName(const QString& name);
    void showTab(QWidget* page, QWidget* subPage = nullptr);

    PrintSource m_source;
    LayoutStore m_store;
    PrintLayout m_loaded;  // what the editor page was loaded with (keeps what it has no control for)
    QString m_editing;

    QStackedWidget* m_pages;
    // list page
    QListWidget* m_list;
    QComboBox* m_printer;
    QComboBox* m_default;
    QSpinBox* m_copies;
    QPushButton* m_btnPreview;
    QPushButton* m_btnPrint;
    QPushButton* m_btnAdd;
    QPushButton* m_btnSet;
    QPushButton* m_btnSaveAs;
    QPushButton* m_btnDelete;
    // editor page
    QTabWidget* m_tabs;
    QTabWidget* m_tableTabs;
    QWidget* m_tableTab;
    QWidget* m_contentTab;
    QWidget* m_totalTab;
    QWidget* m_paperTab;
    RichPartEditor* m_rich[5];
    GridPartEditor* m_titles;
    GridPartEditor* m_body;
    GridPartEditor* m_total;
    GridPartEditor* m_subtotal;
    ColorButton* m_odd;
    ColorButton* m_even;
    QCheckBox* m_rowNumbers;
    QSpinBox* m_columns;
    QSpinBox* m_columnGap;
    QCheckBox* m_fillRows;
    QCheckBox* m_printTotal;
    QCheckBox* m_printSubtotal;
    QListWidget* m_totalList;
    ColumnsTab* m_columnsTab;
    QComboBox* m_pageSize;
    QSpinBox* m_pageWidth;
    QSpinBox* m_pageLength;
    QSpinBox* m_margin[4];  // top, bottom, left, right
    QButtonGroup* m_orientation;
    QCheckBox* m_autoMargins;
    QComboBox* m_pageNumberFormat;
    FontChoice m_pageNumberFont;
    ColorButton* m_pageNumberColor;
    ColorButton* m_pageNumberBackground;
    QButtonGroup* m_pageNumberAlign;
};

}  // namespace printing
