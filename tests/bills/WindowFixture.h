#pragma once
// A bill fixture with what a window needs around it: the one application of
// the test program, the scripted dialogs, a hook that acts on modal windows,
// the rights object, and the system manager signed in with one audit level.
// A failing test also prints what the user was shown.

#include "BillFixture.h"
#include "TestRegistry.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/ScriptedDialogService.h"
#include "session/SessionState.h"
#include "widgets/ModalWindowHook.h"

#include <QApplication>
#include <memory>
#include <string>

class WindowFixture : public BillFixture {
protected:
    explicit WindowFixture(const char* program) : m_program(program) {}

    void SetUp() override {
        fillTestRegistry();
        application(m_program);
        BillFixture::SetUp();
        dialogs = std::make_unique<platform::ScriptedDialogService>();
        hook = std::make_unique<platform::ModalWindowHook>();
        global = std::make_unique<TGlobal>();
        LoginUserCode = QStringLiteral("SYS");
        LoginUserName = QStringLiteral("系统管理员");
        FunctionRight()->AuditNum = 1;
    }

    // After the test's own windows are gone.
    void TearDown() override {
        if (HasFailure())  // what the user was shown tells why
            for (const auto& p : dialogs->prompts())
                ADD_FAILURE() << "shown: " << p.message.text.toStdString() << p.text.toStdString();
        global.reset();
        hook.reset();
        dialogs.reset();
        BillFixture::TearDown();
    }

    std::unique_ptr<platform::ScriptedDialogService> dialogs;
    std::unique_ptr<platform::ModalWindowHook> hook;
    std::unique_ptr<TGlobal> global;

private:
    static QApplication& application(const char* program) {
        static int argc = 1;
        static std::string name = program;
        static char* argv[] = {name.data(), nullptr};
        static QApplication* instance = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                                 : new QApplication(argc, argv);
        return *instance;
    }

    const char* m_program;
};
