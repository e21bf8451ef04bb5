// Stored key/value preferences, persisted as prefs.json in the data folder:
// {"ints": {...}, "floats": {...}, "strings": {...}}. Written atomically on Save(). A file that
// cannot be read is kept aside as prefs.json.corrupt-<unix seconds>; one with entries that cannot
// be read keeps the others, and a copy of it is kept the same way. Both are named in the log.
#pragma once
#include <string>

namespace cs {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the file if anything changed since the last save.
    static void Save();
    // Drops the in-memory copy so the next access reads the file of the current data folder.
    static void Reload();
    // True once after a load that kept the file aside or dropped entries of it: the player is told.
    static bool TakeDamageReport();
};

}  // namespace cs
