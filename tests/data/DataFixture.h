#pragma once
// A real server with the demo account set "001" and the shared data module
// connected to it.

#include "TestServer.h"
#include "TestSignIn.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"

#include <gtest/gtest.h>
#include <memory>

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<TestServer>();
        data = std::make_unique<TData>();
        ASSERT_NO_THROW(connectAndSignIn(*data->cn, *server));
    }
    void TearDown() override {
        data.reset();
        server.reset();
    }

    // A second client of the same server and account set.
    std::unique_ptr<platform::ServerConnection> secondClient() {
        auto c = std::make_unique<platform::ServerConnection>();
        connectAndSignIn(*c, *server);
        return c;
    }

    // Opens sql on Tmp and returns the first column of the first row.
    QVariant scalar(const QString& sql) { return GetSqlValue(sql); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TData> data;
};
