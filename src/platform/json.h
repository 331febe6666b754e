// A small read-only JSON document for game code that parses texts at run time (level lists,
// health multiplier lists that arrive from remote settings). Parsing never throws: a text that
// does not parse gives an invalid document and an error message. Values are looked up by
// member name or array index; a missing member or a value of another type reads as an invalid
// value, so chains like doc["Items"][0]["Level"] are safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class JsonValue {
public:
    JsonValue();
    ~JsonValue();
    JsonValue(const JsonValue&);
    JsonValue& operator=(const JsonValue&);

    // Returns an invalid value (valid() == false) and fills `error` when the text is not JSON.
    static JsonValue Parse(std::string_view text, std::string* error = nullptr);

    bool valid() const;  // parsed and present
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isBool() const;

    size_t size() const;  // elements of an array, members of an object, else 0
    JsonValue operator[](std::string_view member) const;
    JsonValue operator[](size_t index) const;
    bool has(std::string_view member) const;

    // Typed reads with a fallback when the value has another type.
    std::string asString(const std::string& fallback = "") const;
    double asNumber(double fallback = 0.0) const;
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;

    std::string Dump(bool pretty = false) const;

    // Building documents for ToJson-style writers.
    static JsonValue Array();
    static JsonValue Object();
    static JsonValue String(std::string_view s);
    static JsonValue Number(double d);
    static JsonValue Int(long long i);
    static JsonValue Bool(bool b);
    void Push(const JsonValue& v);                        // arrays
    void Set(std::string_view member, const JsonValue& v);  // objects

private:
    template <class T>
    static JsonValue FromNative(T&& value);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writers of JSON pieces into a caller's buffer, for lines written during play without
// temporaries. AppendJsonText writes the inside of a string: quotes, backslashes and control
// characters escaped, bytes that are not UTF-8 replaced by U+FFFD. AppendJsonNumber writes the
// shortest text that reads back as `value`, with ".0" on whole numbers and null for infinities
// and NaN, as Dump does.
void AppendJsonText(std::string& out, std::string_view text);
void AppendJsonNumber(std::string& out, double value);
void AppendJsonInt(std::string& out, long long value);

}  // namespace eng
