/*
 * Keeps one process-wide TGlobal: the first one constructed registers itself, and only that one's
 * destructor clears it.
 */
#include "TGlobal.h"
#include "TSystemFunctionRight.h"

TGlobal* Global = nullptr;

TGlobal::TGlobal() : m_right(std::make_unique<TSystemFunctionRight>()) {
    if (!Global) Global = this;
}

TGlobal::~TGlobal() {
    if (Global == this) Global = nullptr;
}

TSystemFunctionRight* FunctionRight() { return Global ? Global->FunctionRight() : nullptr; }
