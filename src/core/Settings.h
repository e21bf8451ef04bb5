// Game settings: addresses, links, keys and switches that are not compiled in. Read once from
// settings.json ($XDG_CONFIG_HOME/curbside, or --settings FILE); secrets may also come from the
// environment. Missing keys fall back to the defaults the callers give.
#pragma once
#include <string>

namespace cs {

class Settings {
public:
    // Loads a JSON object; a missing file is fine (defaults), a broken one is logged and ignored.
    static bool load(const std::string& path);
    static std::string defaultPath();
    static void clear();

    static std::string getString(const std::string& key, const std::string& def = "");
    static int getInt(const std::string& key, int def = 0);
    static float getFloat(const std::string& key, float def = 0.0f);
    static bool getBool(const std::string& key, bool def = false);
    // Any value as JSON text ("" when absent): tables such as the ad revenue per format.
    static std::string getJsonText(const std::string& key);
    // A secret: the environment variable wins over the file; never logged.
    static std::string getSecret(const std::string& key, const std::string& envVar);

    // An external link: the setting `key`, else the older name it had, else the shipped document
    // (docs/<doc> beside the content folder, as a file:// address), else "".
    static std::string link(const std::string& key, const std::string& olderKey, const std::string& doc = "");

    static void setString(const std::string& key, const std::string& value);
    static void setInt(const std::string& key, int value);
    static void setBool(const std::string& key, bool value);
    static void setFloat(const std::string& key, float value);
};

}  // namespace cs
