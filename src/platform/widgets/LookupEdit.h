#pragma once
// A code box over a list data set: as the user types, the drop-down list of
// the data set's rows (several titled columns) moves to the first row whose
// code starts with the typed text. Enter accepts that row: `accepted` gives its
// code, and the list data set's cursor is put on it.

#include "dataset/ClientDataSet.h"

#include <QLineEdit>
#include <QPointer>
#include <QVector>

class QCompleter;
class QStandardItemModel;
class QTableView;

namespace platform {

class ClientDataSet;

struct LookupColumn {
    QString fieldName;
    QString title;
    int width = 10;  // characters
};

class LookupEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LookupEdit(QWidget* parent = nullptr);

    // Reads every row of `list` (key field first among the shown columns or not).
    void setList(ClientDataSet* list, const QString& keyField, const QVector<LookupColumn>& columns);
    ClientDataSet* list() const { return m_list; }
    // Row of the list that the typed text selects (-1: none).
    int matchedRow() const;
    QString keyAt(int row) const;
    QTableView* popupView() const { return m_view; }
    // Accepts the matched row as Enter does; false when nothing matches.
    bool acceptCurrent();

signals:
    void accepted(const QString& key);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);
    int firstRowStartingWith(const QString& text) const;

    QPointer<ClientDataSet> m_list;
    QStandardItemModel* m_model;
    QCompleter* m_completer;
    QTableView* m_view;
    int m_keyColumn = 0;
    int m_matched = -1;
};

}  // namespace platform
