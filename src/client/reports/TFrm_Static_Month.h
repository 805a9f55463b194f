#pragma once
// Monthly analysis: quantity and amount per key (a goods item) and month of
// one year, with the year's total, from any source of dated rows.

#include "reports/TFrmRptModal.h"

class QLineEdit;

struct MonthAnalysis {
    QString caption;   // window title
    QString source;    // a FROM item
    QString key;       // key expression
    QString keyTitle;  // title of the key column
    QString dateField;
    QString quantity;     // quantity expression
    QString amount;       // amount expression
    QString lookupTable;  // where the key's display text is found
    QString lookupKey;
    QString lookupDisplay;
};

class TFrm_Static_Month : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrm_Static_Month(const MonthAnalysis& analysis, QWidget* parent = nullptr);
    QLineEdit* edtYear;
    void btnFindClick() override;
    // The whole pivot as one query: each run's figures are its own, so two
    // users running it at once never meet.
    static QString BuildSql(const MonthAnalysis& analysis, int year);

private:
    MonthAnalysis m_analysis;
};

// Opens the analysis modally.
void ShowMonthAnalysis(const QString& caption, const QString& source, const QString& key, const QString& keyTitle,
                       const QString& dateField, const QString& quantity, const QString& amount,
                       const QString& lookupTable, const QString& lookupKey, const QString& lookupDisplay,
                       QWidget* parent = nullptr);
