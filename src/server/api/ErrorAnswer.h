#pragma once
// The one mapping of a failure to the refusal a call answers with (HTTP
// status, the protocol's code, the message), whatever threw it.

#include <exception>
#include <optional>

#include "ApiError.h"

namespace server {

// One item of a batch: its number (from 0) and, for an item with rows, the
// row that failed (-1: none).
struct FailedItem {
    int item = 0;
    int row = -1;
};

// The refusal for `failure`. An ApiError stays as it is; for a batch item
// the message starts "batch item N: " and the answer names the item (and
// row). Any other exception is the server's failure (500) for a whole call,
// the item's own (400) in a batch; what is no exception class at all, 500.
ApiError errorAnswer(std::exception_ptr failure, std::optional<FailedItem> in = std::nullopt);

}  // namespace server
