#pragma once
// The road from launch to the main window: splash, server address, account
// set, login. A cancel ends it without a window; a failure on the way (the
// account list, an account set that cannot be opened, the main window's
// creation) ends it after the error box says what failed.

#include <memory>

class TData;
class TDataBb;
class TfrmMain;

namespace app {

class StartUp {
public:
    StartUp();
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Milliseconds the splash picture stays before the first question.
    int splashMs = 2500;

    // True when the user signed in; the main window then exists and is shown.
    bool run();
    TfrmMain* mainWindow() const { return m_main.get(); }

private:
    void shutDown();
    std::unique_ptr<TData> m_data;
    std::unique_ptr<TDataBb> m_dataBb;
    std::unique_ptr<TfrmMain> m_main;
};

}  // namespace app
