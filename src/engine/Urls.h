// Addresses as they may appear in the log, and the one question the services ask of a host: is it
// this machine. A query string or user info can carry a key ("?api_key=...", "user:pass@"), so a
// logged address keeps only its scheme, host, port and path.
#pragma once
#include <string>

namespace cs {

// "https://user:pw@host:8080/path?key=1#x" -> "https://host:8080/path".
std::string loggableUrl(const std::string& url);
// The host of an address ("" when it has none): no scheme, user info, port, path or brackets.
std::string urlHost(const std::string& url);
// 127.0.0.0/8, ::1 or "localhost".
bool isLoopbackHost(const std::string& host);

}  // namespace cs
