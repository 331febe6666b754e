// The run-time JSON document game code reads remote texts with: bad text never throws, missing
// members and wrong types read as their fallbacks, and built documents print integers as integers.
#include <gtest/gtest.h>

#include "platform/json.h"

using eng::JsonValue;

TEST(JsonValue, BadTextGivesAnInvalidValueAndAReason) {
    for (const char* text : {"", "{", "not json", "{\"a\":}", "[1,2"}) {
        std::string error;
        JsonValue v = JsonValue::Parse(text, &error);
        EXPECT_FALSE(v.valid()) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_FALSE(v["Items"][0]["Level"].valid());  // chains stay safe
        EXPECT_EQ(v.size(), 0u);
    }
}

TEST(JsonValue, LookupsAndTypedReadsFallBackOnMismatch) {
    JsonValue v = JsonValue::Parse(R"({"Items":[{"Level":["A","B"]}],"n":3,"f":2.5,"b":true,"s":"x"})");
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v["Items"][0]["Level"][1].asString(), "B");
    EXPECT_FALSE(v["Items"][5].valid());
    EXPECT_FALSE(v["Items"]["Level"].valid());  // an array has no members
    EXPECT_EQ(v["n"].asInt(-1), 3);
    EXPECT_EQ(v["f"].asInt(-1), -1);  // not an integer
    EXPECT_DOUBLE_EQ(v["f"].asNumber(), 2.5);
    EXPECT_EQ(v["s"].asInt(-1), -1);
    EXPECT_EQ(v["n"].asString("fallback"), "fallback");
    EXPECT_TRUE(v["b"].asBool(false));
    EXPECT_TRUE(v.has("s"));
    EXPECT_FALSE(v.has("missing"));
}

TEST(JsonValue, BuiltDocumentsPrintCompactWithIntegerNumbers) {
    JsonValue o = JsonValue::Object();
    o.Set("event", JsonValue::String("exit"));
    o.Set("frames", JsonValue::Int(10));
    o.Set("ok", JsonValue::Bool(true));
    JsonValue a = JsonValue::Array();
    a.Push(JsonValue::Number(1.5));
    o.Set("p", a);
    EXPECT_EQ(o.Dump(), R"({"event":"exit","frames":10,"ok":true,"p":[1.5]})");
}
