/*
 * Turns sample records into JSON text and back and pins down the exact text, the values read and
 * the wording and place of errors. A record describes itself through one Visit method, which
 * serves both writing and reading, so the order of its Field calls decides the order of keys and
 * errors. ToJson and FromJson are the compact route; JsonReader and JsonWriter are used directly
 * where names, unknown fields or a path prefix matter. The last test covers the parser underneath.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Gradient.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/data/JsonRecord.h"

namespace sample {
// Values are 0, 1 and 2 by position, and the expected texts rely on it: Right is written as 2, and
// the map key "1" means Middle.
enum class Lane { Left, Middle, Right };

struct Jump {
  float height = 2.0f;
  int count = 1;
  void Visit(engine::FieldVisitor& v) {
    v.Field("height", height);
    v.Field("count", count);
  }
  bool operator==(const Jump&) const = default;
};

struct Header {
  int version = 1;
  void Visit(engine::FieldVisitor& v) { v.Field("version", version); }
  bool operator==(const Header&) const = default;
};

// Brings together the field kinds under test. Its default values are spelled out in the expected
// text of the first test, so changing one means changing that text as well.
struct Run : Header {
  bool alive = true;
  int coins = 42;
  float speed = 1.5f;
  double distance = 0.1;
  // Too large for 32 bits, so a narrowing step on the way would show.
  int64_t score = 5000000000;
  std::string name = "Ann \"A\"\n";
  Lane lane = Lane::Right;
  std::vector<int> scores{3, 1};
  Jump jump;
  std::vector<Jump> jumps;
  // Listed out of order on purpose of the check: std::map sorts its keys, so "a" is written before
  // "b".
  std::map<std::string, int> counts{{"b", 2}, {"a", 1}};
  std::map<Lane, float> laneSpeeds{{Lane::Left, 2.0f}};

  void Visit(engine::FieldVisitor& v) {
    // The base is visited first, which puts version at the head of the object; base fields are not
    // picked up by themselves.
    Header::Visit(v);
    v.Field("alive", alive);
    v.Field("coins", coins);
    v.Field("speed", speed);
    v.Field("distance", distance);
    v.Field("score", score);
    v.Field("name", name);
    v.Field("lane", lane);
    v.Field("scores", scores);
    v.Field("jump", jump);
    v.Field("jumps", jumps);
    v.Field("counts", counts);
    v.Field("laneSpeeds", laneSpeeds);
  }
  bool operator==(const Run&) const = default;
};

// Has no comparison operator, so its round trip is checked by comparing the JSON texts.
struct Look {
  engine::Vector3 position{1.0f, 2.5f, -3.0f};
  engine::Quaternion rotation;
  engine::Color tint{1.0f, 0.5f, 0.25f, 1.0f};
  engine::AnimationCurve curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
  engine::Gradient gradient;
  void Visit(engine::FieldVisitor& v) {
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("tint", tint);
    v.Field("curve", curve);
    v.Field("gradient", gradient);
  }
};

struct Pickup {
  // A one-byte underlying type with gaps and a negative value, so neither position nor plain int
  // storage can stand in for the real value.
  enum Kind : int8_t { Coin = 1, Gem = 5, Magnet = -2 };
  Kind kind = Coin;
  void Visit(engine::FieldVisitor& v) { v.Field("kind", kind); }
};

struct Number {
  float f = 0.0f;
  double d = 0.0;
  void Visit(engine::FieldVisitor& v) {
    v.Field("f", f);
    v.Field("d", d);
  }
};
}  // namespace sample

// The names are given in the order in which error messages and NameList print them.
SKYRAIL_ENUM(sample::Lane, Left, Middle, Right);
SKYRAIL_ENUM(sample::Pickup::Kind, Coin, Gem, Magnet);

namespace engine {
namespace {

TEST(JsonRecord, WritesCompactTextInDeclarationOrder) {
  sample::Run run;
  // The default list is empty; one element shows how nested records look inside a list. In the
  // expected text the laneSpeeds key is "0", since JSON keys are strings and Left is 0.
  run.jumps.push_back({0.5f, 3});
  EXPECT_EQ(ToJson(run),
            R"({"version":1,"alive":true,"coins":42,"speed":1.5,"distance":0.1,"score":5000000000,)"
            R"("name":"Ann \"A\"\n","lane":2,"scores":[3,1],"jump":{"height":2.0,"count":1},)"
            R"("jumps":[{"height":0.5,"count":3}],"counts":{"a":1,"b":2},"laneSpeeds":{"0":2.0}})");
}

TEST(JsonRecord, RoundTripsEveryKind) {
  sample::Run run;
  run.alive = false;
  run.coins = -7;
  run.speed = 0.1f;
  run.distance = 1.0 / 3.0;
  run.name = "snow \xE2\x9D\x84 / tab\t";
  run.lane = sample::Lane::Middle;
  // Empty on purpose: the target starts with {3, 1}, so reading an empty list has to clear it.
  run.scores = {};
  run.jumps = {{1.0f, 2}, {3.25f, 4}};
  run.counts = {{"x/y", 9}};
  run.laneSpeeds = {{sample::Lane::Right, -1.0f}, {sample::Lane::Middle, 0.0f}};

  sample::Run back;
  back.jumps = {{9.0f, 9}, {9.0f, 9}, {9.0f, 9}};  // read lists replace what was there
  ASSERT_TRUE(FromJson(ToJson(run), back)) << ToJson(run);
  EXPECT_EQ(back, run);
}

TEST(JsonRecord, FloatsReadNaturallyAndRoundTrip) {
  struct Case {
    float value;
    const char* text;
  };
  // The text is the shortest that reads back as the same float, so a third becomes 0.33333334.
  // Whole numbers keep ".0" to stay recognisable as floats.
  const Case cases[] = {{1.5f, "1.5"},      {2.0f, "2.0"},         {0.1f, "0.1"},       {-0.0f, "-0.0"},
                        {1e20f, "1e+20"},   {1.0f / 3, "0.33333334"}, {FLT_MAX, "3.4028235e+38"},
                        {FLT_TRUE_MIN, "1e-45"}, {16777216.0f, "16777216.0"}};
  for (const Case& c : cases) {
    std::string text;
    AppendFloat(text, c.value);
    EXPECT_EQ(text, c.text);
    // The same value goes through both widths. 0.1f widened to double is not the double 0.1, so
    // the d field needs more digits than f to survive.
    sample::Number n{c.value, c.value};
    sample::Number back;
    ASSERT_TRUE(FromJson(ToJson(n), back)) << ToJson(n);
    EXPECT_EQ(back.f, c.value) << c.text;
    // -0.0 equals 0.0, so the equality above cannot notice a lost sign.
    EXPECT_EQ(std::signbit(back.f), std::signbit(c.value)) << c.text;
    EXPECT_EQ(back.d, static_cast<double>(c.value)) << c.text;
  }
  // JSON has no infinities: they travel as strings and come back.
  sample::Number odd{std::numeric_limits<float>::infinity(), std::nan("")};
  EXPECT_EQ(ToJson(odd), R"({"f":"Infinity","d":"NaN"})");
  sample::Number back;
  ASSERT_TRUE(FromJson(ToJson(odd), back));
  EXPECT_TRUE(std::isinf(back.f));
  // NaN is unequal even to itself, so it has to be tested this way.
  EXPECT_TRUE(std::isnan(back.d));
}

TEST(JsonRecord, BadRecordFailsAndLeavesTargetUntouched) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Many rows begin with a valid "alive":false, which would leave a trace if fields were stored
  // before the whole record was accepted. Syntax errors carry line and column: the first text has
  // 23 characters, so its end is column 24. Errors in values carry a JSON Pointer path, where a
  // slash inside a key is written ~1, as in /counts/a~1b.
  const Case cases[] = {
      {"{\"alive\":false,\"coins\":", "line 1, column 24: "},
      {"{\"alive\":false,\n \"coins\": tru\n}", "line 2, column 14: "},
      {"", "line 1, column 1: "},
      // Beyond any double: the parser's overflow is a positioned error like any other, never an abort.
      {"{\"alive\":false,\n \"jump\":{\"height\":1e999}}", "line 2, column 19: number '1e999' is out of range"},
      {R"({"scores":[1,-1e400]})", "line 1, column 14: number '-1e400' is out of range"},
      {R"([1,2])", "/: expected an object, found a list"},
      {R"({"alive":false,"coins":"many"})", "/coins: expected an integer, found a string"},
      {R"({"alive":false,"coins":1.5})", "/coins: expected an integer, found a number"},
      {R"({"alive":false,"coins":3000000000})", "/coins: integer out of range"},
      {R"({"alive":1})", "/alive: expected true or false, found an integer"},
      {R"({"alive":false,"jump":{"height":"x"}})", "/jump/height: expected a number, found a string"},
      {R"({"alive":false,"jump":[]})", "/jump: expected an object, found a list"},
      {R"({"alive":false,"scores":[1,"x"]})", "/scores/1: expected an integer, found a string"},
      {R"({"alive":false,"jumps":[{},{"count":true}]})", "/jumps/1/count: expected an integer, found a boolean"},
      {R"({"alive":false,"lane":"Up"})", "/lane: 'Up' is not a sample::Lane (one of Left, Middle, Right)"},
      {R"({"alive":false,"lane":7})", "/lane: 7 is not a sample::Lane value"},
      {R"({"alive":false,"laneSpeeds":{"Up":1.0}})",
       "/laneSpeeds/Up: 'Up' is not a key of this map (one of Left, Middle, Right)"},
      {R"({"alive":false,"counts":{"a/b":"x"}})", "/counts/a~1b: expected an integer, found a string"},
            // Errors come in declaration order.
      {R"({"name":1,"speed":"fast"})", "/speed: expected a number, found a string (and 1 more)"},
  };
  // Nesting deep enough to exhaust the stack of anything that walks the tree is refused as such.
  const std::string deep = R"({"scores":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The object is level 1 and takes 10 characters up to its colon. The bracket at column 10 + k
  // opens level 1 + k, so level 1025 is reached at column 1034. The row keeps only a pointer, so
  // deep must outlive the loop.
  all.push_back({deep.c_str(), "line 1, column 1034: nested more than 1024 deep"});
  for (const Case& c : all) {
    sample::Run target;
    // Differs from the default 42, so a target reset to its defaults would be caught too.
    target.coins = 7;
    const sample::Run before = target;
    RecordResult result = FromJson(c.text, target);
    EXPECT_FALSE(result.ok) << c.text;
    // Compares only as much as the row gives, which leaves the parser's own wording after the
    // position open.
    EXPECT_EQ(result.error.substr(0, std::string(c.error).size()), c.error) << c.text << "\n  got: " << result.error;
    EXPECT_EQ(target, before) << c.text;
  }
}

TEST(JsonRecord, MissingFieldsKeepValuesAndUnknownFieldsAreIgnored) {
  sample::Run run;
  run.coins = 7;
  // The nested jump is merged in the same way: count becomes 5 while its height stays at 2.
  ASSERT_TRUE(FromJson(R"({"speed":4,"future":{"x":1},"jump":{"count":5}})", run));
  EXPECT_EQ(run.coins, 7);
  EXPECT_EQ(run.speed, 4.0f);  // integers are fine for floats
  EXPECT_EQ(run.jump, (sample::Jump{2.0f, 5}));
}

TEST(JsonReader, AssetsTakeNamesAndReportUnknownFields) {
  Json json;
  ASSERT_TRUE(ParseJson(R"({
      // assets may carry comments
      "lane": "Middle", "laneSpeeds": {"Right": 3, "1": 4},
      "extra": 2, "jump": {"hieght": 3}, "jumps": [{"count": 2, "x": 0}]})",
                        json, nullptr, true));
  sample::Run run;
  // The base path is put in front of every reported path, so errors in a part of a file can name
  // their place in the whole.
  JsonReader reader(json, {.reportUnknownFields = true, .basePath = "/components/2"});
  // Returns false because of the unknown fields, yet the known ones are stored, unlike FromJson,
  // which leaves its target alone on failure.
  EXPECT_FALSE(reader.ReadObject(run));
  EXPECT_EQ(run.lane, sample::Lane::Middle);
  // A map key may be the name or the number in text form: "Right" and "1" both work.
  EXPECT_EQ(run.laneSpeeds, (std::map<sample::Lane, float>{{sample::Lane::Right, 3.0f}, {sample::Lane::Middle, 4.0f}}));
  std::vector<std::string> errors;
  for (const FieldError& e : reader.Errors()) errors.push_back(e.Message());
  // Unknown fields inside jump and jumps come first, as those are read; the outer object's own
  // leftover, extra, comes last although it is written earlier.
  EXPECT_EQ(errors, (std::vector<std::string>{"/components/2/jump/hieght: unknown field",
                                              "/components/2/jumps/0/x: unknown field",
                                              "/components/2/extra: unknown field"}));
}

TEST(JsonRecord, EnumerationsKeepTheirOwnValues) {
  const EnumTable& table = EnumInfo<sample::Pickup::Kind>::Table();
  EXPECT_EQ(table.TypeName(), "sample::Pickup::Kind");
  EXPECT_EQ(table.NameList(), "Coin, Gem, Magnet");
  EXPECT_EQ(table.FindName("Magnet")->value, -2);

  sample::Pickup pickup;
  pickup.kind = sample::Pickup::Magnet;
  EXPECT_EQ(ToJson(pickup), R"({"kind":-2})");
  ASSERT_TRUE(FromJson(R"({"kind":5})", pickup));
  EXPECT_EQ(pickup.kind, sample::Pickup::Gem);
  EXPECT_FALSE(FromJson(R"({"kind":2})", pickup));  // between two values, not one of them
  EXPECT_EQ(pickup.kind, sample::Pickup::Gem);
}

TEST(JsonWriter, EnumNamesForFilesPeopleEdit) {
  sample::Run run;
  run.counts.clear();
  // With true the writer puts out enumeration names, both as values and as map keys, where ToJson
  // writes numbers.
  JsonWriter writer(true);
  writer.WriteObject(run);
  EXPECT_NE(writer.Text().find(R"("lane":"Right")"), std::string::npos) << writer.Text();
  EXPECT_NE(writer.Text().find(R"("laneSpeeds":{"Left":2.0})"), std::string::npos) << writer.Text();
}

TEST(JsonRecord, EngineValueTypes) {
  sample::Look look;
  look.gradient.SetKeys({{Color(1.0f, 0.0f, 0.0f), 0.0f}, {Color(0.0f, 0.0f, 1.0f), 1.0f}}, {{0.5f, 0.5f}});
  look.gradient.SetMode(GradientMode::Fixed);
  std::string text = ToJson(look);
  // Cuts the text before the curve; curve and gradient are covered by the round trip below.
  EXPECT_EQ(text.substr(0, text.find(",\"curve\"")),
            R"({"position":[1.0,2.5,-3.0],"rotation":[0.0,0.0,0.0,1.0],"tint":[1.0,0.5,0.25,1.0])");

  sample::Look back;
  // Position and curve are changed first, so matching text afterwards proves they were read and
  // not just left at their defaults.
  back.position = {};
  back.curve = AnimationCurve();
  ASSERT_TRUE(FromJson(text, back)) << text;
  EXPECT_EQ(ToJson(back), text);
  EXPECT_EQ(back.curve.Keys().size(), 2u);
  EXPECT_EQ(back.gradient.Mode(), GradientMode::Fixed);
  // The line runs from (0, 0) to (1, 2), so halfway it stands at 1.
  EXPECT_FLOAT_EQ(back.curve.Evaluate(0.5f), 1.0f);

  // Colours may be written as hex in assets; vectors need exactly their numbers.
  ASSERT_TRUE(FromJson(R"({"tint":"#FF000080"})", back));
  EXPECT_FLOAT_EQ(back.tint.r, 1.0f);
  // Hex 80 is 128 of 255, about 0.502, hence the tolerance.
  EXPECT_NEAR(back.tint.a, 0.5f, 0.01f);
  RecordResult bad = FromJson(R"({"position":[1,2]})", back);
  EXPECT_EQ(bad.error, "/position: expected a list of 3 numbers, found 2");
  bad = FromJson(R"({"rotation":[0,0,"x",1]})", back);
  EXPECT_EQ(bad.error, "/rotation/2: expected a number, found a string");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {
// Objects are built key by key in file order; a key written twice keeps its first place and its
// last value, in small objects and in ones large enough to be indexed.
TEST(ParseJson, KeysKeepFileOrderAndARepeatedKeyItsLastValue) {
  for (int size : {3, 40, 5000}) {
    SCOPED_TRACE(size);
    std::string text = "{";
    // Keys count down, so file order differs from sorted order: size 3 gives k3, k2, k1 with the
    // values 0, 1, 2.
    for (int i = 0; i < size; ++i) text += "\"k" + std::to_string(size - i) + "\":" + std::to_string(i) + ",";
    const std::string first = "k" + std::to_string(size);
    // Repeats the very first key at the far end, then does the same with "a" inside a nested
    // object.
    text += "\"" + first + "\":\"again\",\"nested\":{\"a\":[1,{\"b\":2}],\"a\":[3]}}";
    Json json;
    std::string error;
    ASSERT_TRUE(ParseJson(text, json, &error)) << error;
    // The extra one is nested; the repeated key adds no entry.
    ASSERT_EQ(json.size(), static_cast<size_t>(size) + 1);
    auto it = json.begin();
    for (int i = 0; i < size; ++i, ++it) EXPECT_EQ(it.key(), "k" + std::to_string(size - i));
    EXPECT_EQ(json.begin().key(), first);
    EXPECT_EQ(json[first], "again");
    EXPECT_EQ(json["k1"], size - 1);
    // The later list replaces the earlier one completely; the two are not merged.
    EXPECT_EQ(json["nested"].dump(), R"({"a":[3]})");
  }
}
}  // namespace
}  // namespace engine
