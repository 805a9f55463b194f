#pragma once
// The process-wide object of the main window: owns the rights object.

#include <memory>

class TSystemFunctionRight;

class TGlobal {
public:
    TGlobal();
    ~TGlobal();
    TGlobal(const TGlobal&) = delete;
    TGlobal& operator=(const TGlobal&) = delete;

    TSystemFunctionRight* FunctionRight() const { return m_right.get(); }

private:
    std::unique_ptr<TSystemFunctionRight> m_right;
};

// The one instance while the main window lives (null otherwise).
extern TGlobal* Global;
// Shortcut to Global->FunctionRight(); null without a main window.
TSystemFunctionRight* FunctionRight();
