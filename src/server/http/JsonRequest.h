#pragma once
// One JSON call as it arrives over HTTP, without the socket: the body limit,
// the parsing, the call itself and every refusal turned into an answer.
// Never throws: whatever arrives gets a status and a JSON body.

#include <QJsonObject>
#include <string>

#include "api/Auth.h"

namespace server {

class ServerApi;

struct JsonReply {
    int status = 200;
    QJsonObject body;
    std::string error;  // for the log: the refusal's message, empty on success
};

JsonReply handleJsonRequest(ServerApi& api, const std::string& path, const Caller& caller, const std::string& body,
                            size_t maxBody);

}  // namespace server
