#pragma once
// A self-signed certificate for 127.0.0.1, made for one test: the PEM files
// of the certificate and its key in a temporary folder.

#include <QTemporaryDir>
#include <string>

class TestCertificate {
public:
    TestCertificate();
    std::string certificatePath() const { return (dir_.path() + QStringLiteral("/cert.pem")).toStdString(); }
    std::string keyPath() const { return (dir_.path() + QStringLiteral("/key.pem")).toStdString(); }

private:
    QTemporaryDir dir_;
};
