// Converts between a JSON text and an array of records through a wrapper object whose only
// member is "Items" (the array): {"Items": [record, ...]}.
//
// A record type T provides
//     static bool FromJson(const eng::JsonValue& v, T& out);   // false when v is not a record of T
//     eng::JsonValue ToJson() const;
// Member names are matched case-sensitively; members a record does not know are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

class JsonHelper {
public:
    // The records of "Items". A text that does not parse, has no "Items" array, or holds an
    // element that is not a record of T yields no records for that part; `error` says why.
    template <class T>
    static std::vector<T> FromJson(std::string_view json, std::string* error = nullptr) {
        std::vector<T> out;
        std::string parseError;
        eng::JsonValue doc = eng::JsonValue::Parse(json, &parseError);
        if (!doc.valid()) {
            if (error) *error = "not JSON: " + parseError;
            return out;
        }
        eng::JsonValue items = doc["Items"];
        if (!items.isArray()) {
            if (error) *error = "no \"Items\" array";
            return out;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            T rec{};
            if (T::FromJson(items[i], rec)) out.push_back(std::move(rec));
            else if (error && error->empty()) *error = "\"Items\"[" + std::to_string(i) + "] is not a valid record";
        }
        return out;
    }

    template <class T>
    static std::string ToJson(const std::vector<T>& items) {
        return ToJson(items, false);
    }

    template <class T>
    static std::string ToJson(const std::vector<T>& items, bool prettyPrint) {
        eng::JsonValue arr = eng::JsonValue::Array();
        for (const T& t : items) arr.Push(t.ToJson());
        eng::JsonValue doc = eng::JsonValue::Object();
        doc.Set("Items", arr);
        return doc.Dump(prettyPrint);
    }
};
