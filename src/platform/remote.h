// RemoteSettings: values tuned from outside the build (a JSON object file fetched or shipped next
// to the game), read by game code with a default that travels with every call.
//
// - LoadFile / LoadJsonText replace all values. A missing file means "no values" and is not an
//   error; a file or text that is not a JSON object logs one line and leaves no values.
// - Reads are strict about types, and a value of the wrong type returns the default and logs
//   one line per key (until the next load):
//     GetBool   JSON true/false only
//     GetInt    integral numbers in int range (3 and 3.0; 3.5 is the wrong type)
//     GetFloat  any number
//     GetString strings only; a string holding JSON text (say, a level list) comes back as is
//   A missing key returns the default silently.
// - Values are parsed once at load; GetBool/GetInt/GetFloat never parse or allocate.
// - With the list of keys the game reads (SetKnownKeys), every load names each other key once
//   in the log, with the closest known key: a value no code reads would otherwise do nothing.
//
// Single-threaded. Remote() is the process-wide instance game code reads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class RemoteSettings {
public:
    RemoteSettings();
    ~RemoteSettings();
    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;

    // True when the file was read and held a JSON object.
    bool LoadFile(const std::string& path);
    // True when the text is a JSON object.
    bool LoadJsonText(std::string_view json);
    void Clear();

    // Test and tooling helpers: add or replace one value.
    void Set(std::string_view key, bool value);
    void Set(std::string_view key, int value);
    void Set(std::string_view key, double value);
    void Set(std::string_view key, std::string_view value);
    void Set(std::string_view key, const char* value) { Set(key, std::string_view(value)); }

    bool GetBool(std::string_view key, bool def) const;
    int GetInt(std::string_view key, int def) const;
    float GetFloat(std::string_view key, float def) const;
    std::string GetString(std::string_view key, const std::string& def) const;
    bool Has(std::string_view key) const;
    // The keys game code reads; empty turns the check of unknown keys off. Checks the values
    // already loaded, and every later load.
    void SetKnownKeys(std::vector<std::string> keys);
    // The known key closest to `key` (letter case aside, then by edits), or empty when none
    // is close enough to be a likely typo.
    std::string ClosestKnownKey(std::string_view key) const;
    size_t size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

RemoteSettings& Remote();

}  // namespace eng
