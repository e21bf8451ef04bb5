// Signing of the publisher tracking requests: an HMAC-SHA256 token over the JSON body and the key id
// the server looks the key up by. The key itself is a secret setting and never leaves this file's
// callers except as these two derived strings.
#pragma once
#include <string>

namespace cs {

class LMAPIHelpers {
  public:
    // Base64 of HMAC-SHA256(key, message) with the final character (its one '=' pad) removed: 43 characters.
    static std::string CreateToken(const std::string& message, const std::string& key);
    // MD5 of the key as 32 lowercase hexadecimal digits.
    static std::string GetBitString(const std::string& key);
    // The signing key must be 16 ASCII characters.
    static bool isValidKey(const std::string& key);
};

}  // namespace cs
