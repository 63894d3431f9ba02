// Must not compile: what a request's failures name, viewed in a request that is gone at the
// end of the statement.
#include <string_view>

#include "client/core/call_failure.h"
#include "client/core/http_request.h"

velto::HTTPRequest historyRequest();

std::string_view answerTo() { return velto::CallFailure::answerTo(historyRequest()); }
