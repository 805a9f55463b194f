#pragma once
// The road from launch to the main window: splash, server address, account
// set, login. A cancel ends it without a window; a failure on the way (the
// account list, an account set that cannot be opened, the main window's
// creation) ends it after the error box says what failed. A workstation
// whose till has signed-in users may go on without the server: offline sign-in
// and the till alone.

#include <QPointer>
#include <memory>

class TData;
class TfrmLsOut;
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

    // The till opened by an offline sign-in (no main window then).
    TfrmLsOut* offlineTill() const;

private:
    void shutDown();
    // The server did not answer at `host`:`port`: offline sign-in, then the till alone.
    bool runOffline(const QString& host, int port);
    std::unique_ptr<TData> m_data;
    std::unique_ptr<TDataBb> m_dataBb;
    std::unique_ptr<TfrmMain> m_main;
    QPointer<TfrmLsOut> m_till;
};

}  // namespace app
