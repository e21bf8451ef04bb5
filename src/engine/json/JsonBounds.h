// JSON text from outside the build (files a player can edit, server answers) is checked for size
// and nesting before the parser builds anything: the parsed value is copied and printed
// recursively, so a deep input would overflow the stack there. For the files that hold progress the
// same pass can also mend single values the parser would refuse (a number beyond a double, a string
// with a lone surrogate or invalid UTF-8): each becomes null and is named, so it costs only its own
// member. Header only, so the content loaders that link no engine use it too.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cs {

struct JsonBounds {
    std::size_t maxBytes = 16u << 20;
    int maxDepth = 512;
    // With repairs on, an array longer than this loses its later entries (named as a repair).
    std::size_t maxArrayItems = 1u << 20;
};

// One value the scan replaced: where it was ("Coins", "vehiclesPack[2].Price") and why.
struct JsonRepair {
    std::string path;
    std::string why;
};

namespace jsonbounds_detail {

struct Frame {
    bool object = false;
    bool expectKey = false;
    std::string key;
    std::size_t index = 0;
};

// The path of the value the scan is in, from the outermost `levels` frames.
inline std::string pathOf(const std::vector<Frame>& stack, std::size_t levels) {
    std::string p;
    for (std::size_t k = 0; k < levels && k < stack.size(); ++k) {
        const Frame& f = stack[k];
        if (f.object) {
            if (!p.empty()) p += '.';
            p += f.key;
        } else {
            p += '[' + std::to_string(f.index) + ']';
        }
    }
    return p.empty() ? "(document)" : p;
}

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline long hex4(std::string_view t, std::size_t at) {
    if (at + 4 > t.size()) return -1;
    long v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int d = hexDigit(t[at + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Length of the well-formed UTF-8 sequence at t[at] (Unicode's table of well-formed byte
// sequences, which is what the parser accepts), or 0.
inline std::size_t utf8Length(std::string_view t, std::size_t at) {
    auto byte = [&](std::size_t k) { return at + k < t.size() ? static_cast<unsigned char>(t[at + k]) : 0u; };
    auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    const unsigned b0 = byte(0);
    if (b0 < 0x80) return 1;
    if (in(b0, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (in(b0, 0xE0, 0xEF)) {
        const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
        return in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(b0, 0xF0, 0xF4)) {
        const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// From the opening quote at t[at]: the index of the closing quote (t.size() when there is none)
// and, in *why, what makes the string unreadable ("" when nothing does).
inline std::size_t scanString(std::string_view t, std::size_t at, std::string* why) {
    std::size_t j = at + 1;
    while (j < t.size()) {
        const auto b = static_cast<unsigned char>(t[j]);
        if (b == '"') return j;
        if (b == '\\') {
            if (j + 1 >= t.size()) return t.size();
            const char e = t[j + 1];
            if (e == 'u') {
                const long cp = hex4(t, j + 2);
                if (cp < 0) {
                    *why = "bad \\u escape";
                    j += 2;
                    continue;
                }
                j += 6;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    const long low =
                        j + 1 < t.size() && t[j] == '\\' && t[j + 1] == 'u' ? hex4(t, j + 2) : -1;
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        j += 6;
                    else
                        *why = "lone surrogate";
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    *why = "lone surrogate";
                }
                continue;
            }
            if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) *why = "bad escape";
            j += 2;
            continue;
        }
        if (b < 0x20) {
            *why = "control character in a string";
            ++j;
            continue;
        }
        const std::size_t n = utf8Length(t, j);
        if (n == 0) {
            *why = "invalid UTF-8";
            ++j;
        } else {
            j += n;
        }
    }
    return t.size();
}

inline bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The grammar's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
inline bool wellFormedNumber(std::string_view s) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

// From the '[' or '{' at t[at]: the index of its matching bracket (t.size() when unclosed).
inline std::size_t skipContainer(std::string_view t, std::size_t at) {
    std::size_t depth = 0;
    for (std::size_t j = at; j < t.size(); ++j) {
        const char c = t[j];
        if (c == '"') {
            std::string ignored;
            j = scanString(t, j, &ignored);
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return j;
        }
    }
    return t.size();
}

}  // namespace jsonbounds_detail

// "" when the text is within bounds, else the reason. With `repairs`, values the parser would refuse
// are replaced by null (a bad key by "\ufffd") and overlong arrays cut, each recorded; *repaired then
// holds the mended text when anything was mended. Brackets are only counted, never matched: the
// grammar is the parser's business.
inline std::string checkJsonText(std::string_view t, const JsonBounds& bounds,
                                 std::string* repaired = nullptr,
                                 std::vector<JsonRepair>* repairs = nullptr) {
    using namespace jsonbounds_detail;
    if (t.size() > bounds.maxBytes)
        return "larger than " + std::to_string(bounds.maxBytes) + " bytes (" + std::to_string(t.size()) + ")";
    std::vector<Frame> stack;
    std::string out;
    std::size_t copied = 0;
    auto replace = [&](std::size_t from, std::size_t to, std::string_view with, std::string path,
                       std::string why) {
        out.append(t.substr(copied, from - copied));
        out.append(with);
        copied = to;
        repairs->push_back({std::move(path), std::move(why)});
    };
    std::size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '[' || c == '{') {
            if (static_cast<int>(stack.size()) >= bounds.maxDepth)
                return "nested deeper than " + std::to_string(bounds.maxDepth) + " levels";
            stack.push_back({c == '{', c == '{', "", 0});
            ++i;
        } else if (c == ']' || c == '}') {
            if (!stack.empty()) stack.pop_back();
            ++i;
        } else if (c == ',') {
            if (!stack.empty() && stack.back().object) {
                stack.back().expectKey = true;
            } else if (!stack.empty()) {
                Frame& f = stack.back();
                if (repairs && f.index + 1 >= bounds.maxArrayItems) {
                    // Skip the rest of this array, brackets and strings included, up to its ']'.
                    std::size_t end = i + 1;
                    while (end < t.size() && t[end] != ']') {
                        if (t[end] == '"') {
                            std::string ignored;
                            end = scanString(t, end, &ignored) + 1;
                        } else if (t[end] == '[' || t[end] == '{') {
                            end = skipContainer(t, end) + 1;
                        } else {
                            ++end;
                        }
                    }
                    end = std::min(end, t.size());
                    replace(i, end, "", pathOf(stack, stack.size() - 1),
                            "list longer than " + std::to_string(bounds.maxArrayItems) +
                                " entries; the rest dropped");
                    i = end;
                    continue;
                }
                ++f.index;
            }
            ++i;
        } else if (c == ':') {
            if (!stack.empty() && stack.back().object) stack.back().expectKey = false;
            ++i;
        } else if (c == '"') {
            std::string why;
            const std::size_t end = scanString(t, i, &why);
            if (end >= t.size()) break;  // unterminated: the parser reports it
            const bool isKey = !stack.empty() && stack.back().object && stack.back().expectKey;
            if (isKey) stack.back().key = std::string(t.substr(i + 1, end - i - 1));
            if (repairs && !why.empty()) {
                if (isKey) stack.back().key = "\xef\xbf\xbd";
                replace(i, end + 1, isKey ? "\"\\ufffd\"" : "null", pathOf(stack, stack.size()), why);
            }
            i = end + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < t.size() && isNumberChar(t[end])) ++end;
            if (repairs) {
                const std::string token(t.substr(i, end - i));
                if (wellFormedNumber(token) && !std::isfinite(std::strtod(token.c_str(), nullptr)))
                    replace(i, end, "null", pathOf(stack, stack.size()),
                            "number out of range (" + token.substr(0, 32) + ")");
            }
            i = end;
        } else {
            ++i;
        }
    }
    if (repairs && !repairs->empty() && repaired) {
        out.append(t.substr(copied));
        *repaired = std::move(out);
    }
    return "";
}

// Parses text within bounds; nullopt with the reason in *error when it is out of bounds or not JSON.
// With `repairs`, see checkJsonText.
template <class Json>
std::optional<Json> parseJsonBounded(std::string_view text, const JsonBounds& bounds,
                                     std::string* error = nullptr,
                                     std::vector<JsonRepair>* repairs = nullptr) {
    std::string mended;
    std::string why = checkJsonText(text, bounds, &mended, repairs);
    if (why.empty()) {
        const std::string_view source = repairs && !repairs->empty() ? std::string_view(mended) : text;
        try {
            return Json::parse(source.begin(), source.end());
        } catch (const typename Json::exception& e) {
            why = e.what();
        }
    }
    if (error) *error = why;
    return std::nullopt;
}

// Json::parse(text, nullptr, false) within bounds: a discarded value when the text is out of bounds
// or not JSON.
template <class Json>
Json parseJsonOrDiscarded(std::string_view text, const JsonBounds& bounds = {}) {
    if (!checkJsonText(text, bounds).empty()) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace cs
