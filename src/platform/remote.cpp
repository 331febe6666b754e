/*
 * Turns a JSON object into a hash map of decoded values that typed getters read with a
 * caller-supplied default. Loading clears the map first and then decodes each member once, so a
 * failed load leaves it empty. The setters go through the same decoder, and a value put in by code
 * therefore follows the same type rules as a loaded one. Getters share one lookup that compares
 * kinds and logs a mismatch. The list of known keys is separate state: it survives loads and
 * Clear, and is checked after a successful load and whenever it is replaced.
 */
#include "platform/remote.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/log.h"

namespace eng {
namespace {

// With is_transparent here and std::equal_to<> in the map, find accepts a string_view directly, so
// a read builds no temporary std::string. The hash must be the same for both types, which the
// standard guarantees for equal text.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Other covers null, arrays and objects. No getter asks for it, so such a value counts as present
// in Has but reads as the wrong type everywhere.
enum class Kind { Bool, Number, String, Other };

// One value, decoded at load into every form a typed read may ask for.
struct Value {
    Kind kind = Kind::Other;
    bool b = false;
    bool isInt = false;  // a number that is integral and fits an int
    int i = 0;
    double d = 0.0;
    std::string s;
    std::string desc;        // what the value is, for the wrong-type message
    // Mutable because the const Lookup sets it. It lives in the value, so replacing the value by a
    // load or a Set allows the message again.
    mutable bool warned = false;
};

std::string Describe(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "integer " + j.dump();
        case nlohmann::json::value_t::number_float: return "number " + j.dump();
        case nlohmann::json::value_t::string: return "string";
        default: return j.type_name();
    }
}

// Fills both number forms: 3.0 gives isInt with i = 3, while 3.5 truncates to 3, differs from d,
// and stays readable only as a float. The range test comes before the cast because converting an
// out-of-range double to int is undefined.
Value FromNumber(double d, std::string desc) {
    Value v;
    v.kind = Kind::Number;
    v.d = d;
    v.isInt = std::isfinite(d) && std::trunc(d) == d && d >= INT_MIN && d <= INT_MAX;
    if (v.isInt) v.i = static_cast<int>(d);
    v.desc = std::move(desc);
    return v;
}

Value FromJson(const nlohmann::json& j) {
    Value v;
    if (j.is_boolean()) {
        v.kind = Kind::Bool;
        v.b = j.get<bool>();
    } else if (j.is_number_integer()) {
        // Checked exactly, not through a double: the parser keeps non-negative integers unsigned.
        v = FromNumber(j.get<double>(), Describe(j));
        // The signedness decides which type to compare in. Read as int64_t, 18446744073709551615
        // would become -1 and pass for an int; compared as uint64_t it is rejected, and only d
        // keeps its approximate value.
        v.isInt = j.is_number_unsigned() ? j.get<uint64_t>() <= INT_MAX
                                         : j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
        v.i = v.isInt ? static_cast<int>(j.get<int64_t>()) : 0;
        return v;
    } else if (j.is_number()) {
        return FromNumber(j.get<double>(), Describe(j));
    } else if (j.is_string()) {
        v.kind = Kind::String;
        v.s = j.get<std::string>();
    }
    v.desc = Describe(j);
    return v;
}

// Edits (insert, delete, replace) between two keys, ignoring letter case.
size_t EditDistance(std::string_view a, std::string_view b) {
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127, hence the cast to unsigned char.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // One row of the edit table is enough. Before row i is processed, row[j] holds the edits
    // between the first i - 1 characters of a and the first j of b; the starting row is j
    // insertions from an empty a.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            // At this point row[j] is still the row above (delete), row[j - 1] is already the
            // current row (insert), and diag is the old row[j - 1] (replace, free when the letters
            // match). "sped" against "Speed" ends at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace

struct RemoteSettings::Impl {
    std::unordered_map<std::string, Value, StringHash, std::equal_to<>> values;
    std::vector<std::string> known;  // sorted; empty: no check

    std::string Closest(std::string_view key) const {
        std::string best;
        // The limit grows with the key: 6 characters allow 2 edits, 12 allow 4. The extra 1 is
        // there because the comparison below is strict, which also makes the first key in sorted
        // order win a tie.
        size_t bestDistance = std::max<size_t>(2, key.size() / 3) + 1;  // farther is not a typo
        for (const std::string& k : known) {
            const size_t d = EditDistance(key, k);
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        return best;
    }

    // Names each loaded key that no code reads, once, in key order.
    void ReportUnknown() const {
        if (known.empty()) return;
        // The views point at the map's own keys, so the map must not change until the loop below
        // has finished.
        std::vector<std::string_view> unknown;
        for (const auto& [k, v] : values)
            if (!std::binary_search(known.begin(), known.end(), k)) unknown.push_back(k);
        // Hash map order is unspecified; sorting makes the log the same from run to run.
        std::sort(unknown.begin(), unknown.end());
        for (std::string_view k : unknown) {
            const std::string close = Closest(k);
            Log::Info("remote setting '", k, "' is not a key the game reads, so it does nothing",
                      close.empty() ? std::string() : "; did you mean '" + close + "'?");
        }
    }

    // The value for `key` when it has the wanted kind; logs a wrong kind once per key.
    const Value* Lookup(std::string_view key, Kind kind, const char* wanted, bool wantInt = false) const {
        // The returned pointer refers into the map, so it is valid only until that entry is
        // replaced or the values are cleared. The getters copy out of it at once.
        auto it = values.find(key);
        if (it == values.end()) return nullptr;
        const Value& v = it->second;
        if (v.kind == kind && (!wantInt || v.isInt)) return &v;
        if (!v.warned) {
            v.warned = true;
            Log::Info("remote setting '", key, "' has the wrong type (", v.desc, ", expected ", wanted, "); using the default");
        }
        return nullptr;
    }

    // Replaces all values with the members of `text`; `source` names it in the log.
    bool Load(std::string_view text, const std::string& source) {
        // Cleared before parsing, so values from an earlier load never outlive a failed one.
        values.clear();
        nlohmann::json root;
        try {
            root = nlohmann::json::parse(text.begin(), text.end());
        } catch (const nlohmann::json::exception& e) {  // a syntax error, or a number out of range (1e400)
            Log::Info("remote settings: ", source, " is not valid JSON (", e.what(), "); no remote values");
            return false;
        }
        if (!root.is_object()) {
            Log::Info("remote settings: ", source, " is a JSON ", root.type_name(), ", not an object; no remote values");
            return false;
        }
        for (const auto& [k, v] : root.items()) values.insert_or_assign(k, FromJson(v));
        ReportUnknown();
        return true;
    }

    // Does not check the key against the known list; a key added this way is reported only if
    // SetKnownKeys runs while it is present.
    void Put(std::string_view key, Value v) {
        auto it = values.find(key);
        if (it == values.end()) values.emplace(std::string(key), std::move(v));
        else it->second = std::move(v);
    }
};

RemoteSettings::RemoteSettings() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
RemoteSettings::~RemoteSettings() = default;

bool RemoteSettings::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        impl_->values.clear();  // no file: no values, and nothing to report
        return false;
    }
    std::ostringstream text;
    // An existing but empty file yields empty text, which is a syntax error and gets logged,
    // unlike a missing file.
    text << in.rdbuf();
    return impl_->Load(text.str(), "'" + path + "'");
}

bool RemoteSettings::LoadJsonText(std::string_view json) { return impl_->Load(json, "the settings text"); }

void RemoteSettings::Clear() { impl_->values.clear(); }

void RemoteSettings::Set(std::string_view key, bool value) { impl_->Put(key, FromJson(value)); }
void RemoteSettings::Set(std::string_view key, int value) { impl_->Put(key, FromJson(value)); }
// A whole double such as 3.0 is readable through GetInt too, just as 3.0 in a file is.
void RemoteSettings::Set(std::string_view key, double value) { impl_->Put(key, FromJson(value)); }
void RemoteSettings::Set(std::string_view key, std::string_view value) { impl_->Put(key, FromJson(std::string(value))); }

bool RemoteSettings::GetBool(std::string_view key, bool def) const {
    const Value* v = impl_->Lookup(key, Kind::Bool, "a bool");
    return v ? v->b : def;
}

int RemoteSettings::GetInt(std::string_view key, int def) const {
    const Value* v = impl_->Lookup(key, Kind::Number, "an integer", true);
    return v ? v->i : def;
}

float RemoteSettings::GetFloat(std::string_view key, float def) const {
    // No integer demand here, so a JSON 3 reads as 3.0f. Narrowing to float can round: 16777217
    // comes back as 16777216.
    const Value* v = impl_->Lookup(key, Kind::Number, "a number");
    return v ? static_cast<float>(v->d) : def;
}

std::string RemoteSettings::GetString(std::string_view key, const std::string& def) const {
    const Value* v = impl_->Lookup(key, Kind::String, "a string");
    return v ? v->s : def;
}

void RemoteSettings::SetKnownKeys(std::vector<std::string> keys) {
    // ReportUnknown uses a binary search, so the list has to be sorted before it is stored.
    std::sort(keys.begin(), keys.end());
    impl_->known = std::move(keys);
    impl_->ReportUnknown();
}

std::string RemoteSettings::ClosestKnownKey(std::string_view key) const { return impl_->Closest(key); }

bool RemoteSettings::Has(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }
size_t RemoteSettings::size() const { return impl_->values.size(); }

RemoteSettings& Remote() {
    // Built on the first call, so code running during static initialization can use it too.
    static RemoteSettings instance;
    return instance;
}

}  // namespace eng
