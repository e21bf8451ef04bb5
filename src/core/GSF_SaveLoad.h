// Save, load, verify and delete of the one save file, SavedGame.json in the data folder. Every
// operation works on SaveData::Instance, runs on the main thread and finishes its file access
// before returning. Nothing here throws: problems go to the log and the game carries on.
#pragma once
#include <string>

#include "core/SaveData.h"

namespace cs {

class GSF_SaveLoad {
  public:
    GSF_SaveLoad() = delete;

    // Hashes the live record, stores the hash in it and replaces the file atomically. A failed
    // write is logged as an error and leaves the previous file as it was.
    static void SaveProgress();

    // Overwrites the live record member by member from the file, then verifies its hash; on a
    // mismatch the loaded values are kept, the file is rewritten with a fresh hash and a warning
    // is logged. No file: the live record is written. A file that cannot be read or is not a JSON
    // object is renamed (or, where renaming fails, copied) to "SavedGame.json.corrupt-<unix
    // seconds>" and then treated as missing; one that can be neither stays in place and no save of
    // this process writes over it until DeleteProgress() removes it.
    static void LoadProgress();

    // Removes the file if there is one; the live record is left alone.
    static void DeleteProgress();

    static std::string GetSavePath();

    // The copy the hash is computed over: the live record's fields, sharing its lists, hash empty.
    static SaveData SaveObjectCreator();
    // Pretty-printed JSON of SaveObjectCreator(), exactly as the file is written.
    static std::string SaveObjectJSON();
    // SHA-256 of the bytes of saveContent as 64 lowercase hexadecimal digits.
    static std::string HashGenerator(const std::string& saveContent);
};

}  // namespace cs
