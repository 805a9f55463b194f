#pragma once
// "万能过滤": conditions over the fields of a grid's data set, remembered per
// data set for the rest of the run and applied as the data set's record filter.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetEvents.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace platform {
class ClientDataSet;
class DataGrid;
class Field;
}  // namespace platform

class TKingFilterDialog : public QObject {
    Q_OBJECT
public:
    explicit TKingFilterDialog(QObject* parent = nullptr);
    ~TKingFilterDialog() override;

    // Attaching saves the data set's record filter and filtered flag and
    // installs the condition filter; attaching another data set gives them back.
    void setDataSet(platform::ClientDataSet* dataSet);
    platform::ClientDataSet* dataSet() const { return m_dataSet; }
    QPointer<platform::DataGrid> DBGridEH;
    QString FilterFields;  // ";"-separated; empty: every visible field
    QString Title = QStringLiteral("万能过滤");

    // Runs the filter form; false (with "未设置数据集!") without a data set.
    bool Execute();

    // Replaces the active lines (switches the record filter off and on again).
    void setLines(const QStringList& lines);

    // The twelve operator names by number.
    static QStringList operatorNames();
    // Operators offered for a field (empty: none).
    static QList<int> operatorsFor(const platform::Field& field);
    // The key of a data set in the remembered conditions: owner + "." + name.
    static QString dataSetKey(const platform::ClientDataSet& dataSet);
    static QStringList rememberedLines(const QString& key);
    static void rememberLines(const QString& key, const QStringList& lines);
    static void forgetAll();
    // The record filter: reads nothing but the remembered conditions.
    static bool recordFilter(platform::ClientDataSet& dataSet);
    // One condition on the current record. Number columns compare by value,
    // date columns by date, other columns by their display text; an empty
    // number or date field meets only "不等于". Throws platform::DataSetError
    // when the value text cannot be read for the field's type.
    static bool testCondition(const platform::Field& field, int op, const QString& value);
    // Why a comparison of the field with the value text cannot run (a number
    // or date column given text that is none, or nothing); "" when it can.
    static QString valueError(const platform::Field& field, int op, const QString& value);

private:
    QPointer<platform::ClientDataSet> m_dataSet;
    platform::DataSetEvents::FilterHandler m_savedFilter;
    bool m_savedFiltered = false;
};

// Creates the component on the grid and its data set, runs it and frees it.
void UniversalFilter(platform::DataGrid* grid, platform::ClientDataSet* dataSet);
