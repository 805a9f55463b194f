/*
 * Drives the keyboard rules of the form widgets through real key events on a shown, active window:
 * Enter and Shift+Enter walk the focus chain of a root dialog and Esc rejects it, Enter inside a
 * grid steps to the next cell, a check tree reports only user toggles, and a per-character filter
 * drops rejected keys with a beep. Each test calls widgettest::app() first so a QApplication
 * exists before any widget is built, and the focus tests wait for window activation before
 * pressing keys.
 */
#include "WidgetTestSupport.h"
#include "services/ScriptedDialogService.h"
#include "widgets/CharKeyFilter.h"
#include "widgets/CheckTreeView.h"
#include "widgets/DataGrid.h"
#include "widgets/FrmRoot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;

TEST(FrmRoot, EnterMovesToTheNextControlAndEscCancels) {
    widgettest::app();
    TFrmRoot dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* a = new QLineEdit(&dlg);
    auto* b = new QLineEdit(&dlg);
    auto* date = new QDateEdit(QDate(2008, 5, 3), &dlg);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* c = new QLineEdit(&dlg);
    auto* ok = new QPushButton(QStringLiteral("确定"), &dlg);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&pressed] { ++pressed; });
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(c), static_cast<QWidget*>(ok)})
        layout->addWidget(w);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // The focus assertions depend on the dialog being the active window, so the test stops here if
    // activation never arrives.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b);
    // Keypad Enter arrives as Key_Enter with KeypadModifier and must move the focus just like
    // Return.
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), date);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // a date edit is left at once
    EXPECT_EQ(QApplication::focusWidget(), c);
    // Shift reverses the direction: from c the focus goes back to the date edit, and a second
    // Shift+Return goes back to b.
    QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), date);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), b);
    // None of the five Return presses so far closed the dialog, so Enter is never taken as
    // accepting it.
    EXPECT_TRUE(dlg.isVisible());
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);  // a focused button is pressed, not skipped
    EXPECT_EQ(pressed, 1);
    b->setFocus();
    // Esc closes the dialog through reject, so it is hidden and its result is Rejected.
    QTest::keyClick(b, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(FrmRoot, EnterInAGridMovesToTheNextCell) {
    widgettest::app();
    auto lines = widgettest::makeLines({{1, QStringLiteral("A001"), QStringLiteral("苹果"), 2, 3.5}});
    DataSource source(lines.get());
    TFrmRoot dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* grid = new DataGrid(&dlg);
    auto* after = new QLineEdit(&dlg);
    layout->addWidget(grid);
    layout->addWidget(after);
    grid->setDataSource(&source);
    grid->setColumnsFromFields();
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    grid->setFocus();
    // Starts on column 1 of the only row; Return should move to column 2 while the grid keeps the
    // focus instead of passing it to the line edit after it.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().column(), 2);

    // A grid of whole rows has no next cell: Enter leaves the focus where it is.
    grid->setRowSelect(true);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST(CheckTreeView, UserTogglesAreReportedWithTheNodeData) {
    widgettest::app();
    CheckTreeView tree;
    QTreeWidgetItem* root = tree.addNode(nullptr, QStringLiteral("基础资料"), QStringLiteral("mnuJczl"));
    QTreeWidgetItem* leaf = tree.addNode(root, QStringLiteral("货品资料"), QStringLiteral("mnuHp"), true);
    QList<QPair<QString, bool>> toggles;
    QObject::connect(&tree, &CheckTreeView::nodeToggled, [&toggles](QTreeWidgetItem* it, bool on) {
        toggles.append({CheckTreeView::nodeData(it).toString(), on});
    });
    // setChecked does not emit nodeToggled; afterwards both the root and the leaf count as
    // checked.
    tree.setChecked(root, true);  // from code: silent
    EXPECT_TRUE(toggles.isEmpty());
    EXPECT_EQ(tree.checkedNodes().size(), 2);
    // Setting the check state on the item directly is what a click does, so this change is
    // reported with the leaf's node data and false; the text change after it must add nothing,
    // leaving exactly one entry.
    leaf->setCheckState(0, Qt::Unchecked);     // as a click does
    leaf->setText(0, QStringLiteral("货品"));  // other changes are not toggles
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_EQ(toggles[0].first, QStringLiteral("mnuHp"));
    EXPECT_FALSE(toggles[0].second);
}

TEST(CharKeyFilter, NumericBoxDropsOtherKeysWithABeep) {
    widgettest::app();
    platform::ScriptedDialogService dialogs;
    QLineEdit edit;
    // The numeric rule of the discount and price boxes.
    new CharKeyFilter(&edit, [](QChar& c) {
        if (c == QChar(0x08) || c == QLatin1Char('-') || c == QLatin1Char('.') || c.isDigit()) return;
        c = QChar();
        DialogService::instance().beep();
    });
    // Traced: 1 kept, a dropped with a beep, 2 . 5 kept, x dropped with a beep, - kept, giving
    // 12.5- and two beeps.
    QTest::keyClicks(&edit, QStringLiteral("1a2.5x-"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.5-"));
    // Backspace sends character 0x08, which the rule lets through, so it removes the minus; Left
    // only moves the cursor and leaves the text as it is.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Beep).size(), 2);
}
