// The registry as the program's start fills it: every name once, and every
// name that a menu item, a lookup or the bill opener asks for leads to
// something of the right class. (That every item of the main menu and of the
// navigation window has a command is MainWindowTest's
// EveryItemHasACommandOrSaysItIsNotYetAvailable.)

#include "ShellFixture.h"

#include "app/ProgramSetup.h"
#include "bills/BillWindows.h"
#include "bills/OpenBillByType.h"
#include "bills/TfrmComDj.h"
#include "commands/Registry.h"
#include "forms/TfrmComEdit.h"
#include "registers/RegistersSetup.h"
#include "registers/TfrmGysHelp.h"
#include "registers/TfrmSelectItem.h"
#include "registers/TfrmSrzclbHelp.h"
#include "rights/TGlobal.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class RegistryTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        connectData();
        global = std::make_unique<TGlobal>();
        app::setupProgram(program);
    }
    void TearDown() override {
        global.reset();
        ShellFixture::TearDown();
    }
    commands::Registry program;
    std::unique_ptr<TGlobal> global;
};

}  // namespace

TEST(ProgramRegistry, EveryNameIsRegisteredOnceAndAMissingOneIsNamed) {
    commands::Registry r;
    ASSERT_NO_THROW(app::setupProgram(r));  // no area adds a name another area added
    try {
        setupRegisters(r);
        ADD_FAILURE() << "a second registration was taken";
    } catch (const commands::RegistryError& e) {
        EXPECT_EQ(e.message(), u"菜单命令“mnuHplb”注册了两次。"_s);
    }
    try {
        r.editForms.at(u"TfrmNoSuchEdit"_s);
        ADD_FAILURE() << "a missing editor was found";
    } catch (const commands::RegistryError& e) {
        EXPECT_EQ(e.message(), u"编辑窗口“TfrmNoSuchEdit”没有注册。"_s);
    }
    // an item that mirrors another runs a command, and is not a command itself
    for (const QString& alias : r.menuAliases.names()) {
        SCOPED_TRACE(alias.toStdString());
        EXPECT_TRUE(r.menuCommands.contains(r.menuAliases.value(alias)));
        EXPECT_FALSE(r.menuCommands.contains(alias));
    }
}

// Every window the bill opener may ask for is there, as a bill window or as
// a window that shows the bill in its own way; every bill window made is of
// the class it is registered under.
TEST_F(RegistryTest, EveryBillKindHasItsWindow) {
    for (const QString& window : BillOpenerWindows()) {
        SCOPED_TRACE(window.toStdString());
        EXPECT_TRUE(program.billWindows.contains(window) != program.billOpeners.contains(window));
    }
    for (const QString& name : program.billWindows.names()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TfrmComDj> window(program.billWindows.at(name)(BillWindowRequest{}));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(QLatin1String(window->metaObject()->className()), name);
    }
}

// Every editor a lookup opens by name is registered, and each registered
// editor is of the class its name says.
TEST_F(RegistryTest, EveryEditorALookupNamesIsRegistered) {
    for (const char* editor :
         {TfrmSelectItem::kEditFormClass, TfrmGysHelp::kEditFormClass, TfrmSrzclbHelp::kEditFormClass})
        EXPECT_TRUE(program.editForms.contains(QLatin1String(editor))) << editor;
    for (const QString& name : program.editForms.names()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TfrmComEdit> editor(program.editForms.at(name)(nullptr));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QLatin1String(editor->metaObject()->className()), name);
    }
}
