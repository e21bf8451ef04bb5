/*
 * Turns the tracking key into the two strings sent with a record: an HMAC signature of the message
 * and a hex digest that identifies the key. Each call stands alone, and a failed OpenSSL call
 * gives an empty string, so callers can test for that.
 */
#include "services/LMAPIHelpers.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace cs {

std::string LMAPIHelpers::CreateToken(const std::string& message, const std::string& key) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int macLen = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), &macLen))
        return "";
    // EVP_EncodeBlock also writes a terminating NUL, hence the + 1; its return value leaves the
    // NUL out, so 32 MAC bytes give n = 44 and n - 1 drops the pad.
    std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> b64{};
    int n = EVP_EncodeBlock(b64.data(), mac.data(), static_cast<int>(macLen));
    if (n <= 0) return "";
    return std::string(reinterpret_cast<const char*>(b64.data()), static_cast<size_t>(n - 1));
}

std::string LMAPIHelpers::GetBitString(const std::string& key) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int mdLen = 0;
    if (!EVP_Digest(key.data(), key.size(), md.data(), &mdLen, EVP_md5(), nullptr)) return "";
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(mdLen * 2);
    for (unsigned i = 0; i < mdLen; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 0xF];
    }
    return out;
}

bool LMAPIHelpers::isValidKey(const std::string& key) {
    if (key.size() != 16) return false;
    for (unsigned char c : key)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

}  // namespace cs
