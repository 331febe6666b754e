/*
 * Wraps nlohmann::json in a value type that pairs the document with a validity flag, so a failed
 * parse or a missing member can be passed on and read like any other value. Parse or one of the
 * builders makes a value; the index operators copy a subtree into a new one, and the typed reads
 * check the kind before they convert. Since a lookup returns a copy, Push and Set change only the
 * value they are called on, not the document it came from. The free functions at the end append
 * JSON text straight to a caller's string.
 */
#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace eng {

struct JsonValue::Impl {
    nlohmann::json j;
    bool valid = false;
};

JsonValue::JsonValue() : impl_(std::make_unique<Impl>()) {}

template <class T>
JsonValue JsonValue::FromNative(T&& value) {
    JsonValue v;
    v.impl_->j = std::forward<T>(value);
    v.impl_->valid = true;
    return v;
}
// Defined here because unique_ptr can delete Impl only where the type is complete.
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
JsonValue& JsonValue::operator=(const JsonValue& o) {
    if (this != &o) *impl_ = *o.impl_;
    return *this;
}

// The flag is set after the parse succeeds, so an exception leaves the value invalid. The text
// null parses to a valid value for which all the kind checks are false.
JsonValue JsonValue::Parse(std::string_view text, std::string* error) {
    JsonValue v;
    try {
        v.impl_->j = nlohmann::json::parse(text.begin(), text.end());
        v.impl_->valid = true;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
    }
    return v;
}

bool JsonValue::valid() const { return impl_->valid; }
bool JsonValue::isObject() const { return impl_->valid && impl_->j.is_object(); }
bool JsonValue::isArray() const { return impl_->valid && impl_->j.is_array(); }
bool JsonValue::isString() const { return impl_->valid && impl_->j.is_string(); }
bool JsonValue::isNumber() const { return impl_->valid && impl_->j.is_number(); }
// 3 counts as an integer but 3.0 does not, so asInt gives its fallback for 3.0 while asNumber
// reads both.
bool JsonValue::isInteger() const { return impl_->valid && impl_->j.is_number_integer(); }
bool JsonValue::isBool() const { return impl_->valid && impl_->j.is_boolean(); }

size_t JsonValue::size() const {
    // nlohmann reports size 1 for a string or number, so the other kinds are ruled out first.
    if (!impl_->valid || !(impl_->j.is_array() || impl_->j.is_object())) return 0;
    return impl_->j.size();
}

JsonValue JsonValue::operator[](std::string_view member) const {
    JsonValue v;
    if (isObject()) {
        // find is used because the library's own const operator[] requires the key to exist.
        auto it = impl_->j.find(member);
        if (it != impl_->j.end()) {
            v.impl_->j = *it;
            v.impl_->valid = true;
        }
    }
    return v;
}

JsonValue JsonValue::operator[](size_t index) const {
    JsonValue v;
    if (isArray() && index < impl_->j.size()) {
        v.impl_->j = impl_->j[index];
        v.impl_->valid = true;
    }
    return v;
}

bool JsonValue::has(std::string_view member) const { return isObject() && impl_->j.contains(member); }

std::string JsonValue::asString(const std::string& fallback) const {
    return isString() ? impl_->j.get<std::string>() : fallback;
}
double JsonValue::asNumber(double fallback) const { return isNumber() ? impl_->j.get<double>() : fallback; }
int JsonValue::asInt(int fallback) const { return isInteger() ? impl_->j.get<int>() : fallback; }
bool JsonValue::asBool(bool fallback) const { return isBool() ? impl_->j.get<bool>() : fallback; }

std::string JsonValue::Dump(bool pretty) const {
    if (!impl_->valid) return "null";
    return pretty ? impl_->j.dump(4) : impl_->j.dump();
}

JsonValue JsonValue::Array() { return FromNative(nlohmann::json::array()); }
JsonValue JsonValue::Object() { return FromNative(nlohmann::json::object()); }
JsonValue JsonValue::String(std::string_view s) { return FromNative(std::string(s)); }
JsonValue JsonValue::Number(double d) { return FromNative(d); }
JsonValue JsonValue::Int(long long i) { return FromNative(i); }
JsonValue JsonValue::Bool(bool b) { return FromNative(b); }

void JsonValue::Push(const JsonValue& v) {
    // An invalid value goes in as null, so the array still grows by one.
    if (isArray()) impl_->j.push_back(v.impl_->valid ? v.impl_->j : nlohmann::json());
}
void JsonValue::Set(std::string_view member, const JsonValue& v) {
    if (isObject()) impl_->j[std::string(member)] = v.impl_->valid ? v.impl_->j : nlohmann::json();
}

void AppendJsonText(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size();) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and pass for ASCII.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
            } else if (c < 0x20) {
                out.append("\\u00");
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        // A lead byte and its continuation bytes (overlong and surrogate forms are not checked:
        // the names written here are the game's own).
        const size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // n counts the lead byte and the continuation bytes found after it; it stays 0 when the
        // sequence would run past the end. C3 A9 reaches n = 2 and is copied whole, while C3 41
        // stops at 1, so C3 is replaced and 41 is read afresh.
        size_t n = length > 0 && i + length <= text.size() ? 1 : 0;
        while (n > 0 && n < length && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        if (length > 0 && n == length) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
}

void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    char digits[32];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view text(digits, static_cast<size_t>(end - digits));
    out.append(text);
    // 5 is printed as 5 and becomes 5.0; 0.5 and 1e+30 already read as floating point.
    if (text.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

void AppendJsonInt(std::string& out, long long value) {
    // The longest value, -9223372036854775808, takes 20 characters.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

}  // namespace eng
