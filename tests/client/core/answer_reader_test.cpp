/*
 * Decodes small JSON documents into a Shelf of Items through StoredForm::decodeJSON and checks the
 * values that come out, or the DecodingError thrown when a document does not fit. The two
 * StoredCoding specialisations do the work: the Shelf one sets an AnswerReader over the value and
 * the path, and its read of "items" relies on the Item one for the elements. Most failure cases
 * change one member of a valid document, so the error can come from that member alone. The last
 * test skips the records and asks an AnswerReader directly.
 */
#include "client/core/answer_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

using ::testing::ElementsAre;

// Records read with AnswerReader: a shelf of named items.
struct Item {
  std::string name;
  // ElementsAre compares whole items, so Item needs equality.
  friend bool operator==(const Item&, const Item&) = default;
};

struct Shelf {
  std::string title;
  std::vector<Item> items;                        // at most 2 read
  std::optional<std::vector<std::string>> tags;  // at most 2 read
  JSONValue raw;
  std::optional<std::string> note;
};

}  // namespace

// The specialisations stand in velto itself, between two unnamed namespaces, because a template
// cannot be specialised from inside a namespace nested in its own. Item's comes before Shelf's,
// whose list<Item> call depends on it.
template <>
struct StoredCoding<Item> {
  static Item decode(const JSONValue& value, StoredPath& path) {
    const AnswerReader in(value, path);
    return Item{in.required<std::string>("name")};
  }
};

template <>
struct StoredCoding<Shelf> {
  static Shelf decode(const JSONValue& value, StoredPath& path) {
    const AnswerReader in(value, path);
    Shelf shelf;
    // The first read that fails throws, so with two bad members the one read earlier here is the
    // one reported.
    shelf.title = in.required<std::string>("title");
    shelf.items = in.list<Item>("items", 2);
    shelf.tags = in.optionalList<std::string>("tags", 2);
    // Reading as JSONValue takes any kind of value but null, which is refused as for other
    // required members.
    shelf.raw = in.required<JSONValue>("raw");
    shelf.note = in.optional<std::string>("note");
    return shelf;
  }
};

namespace {

// Valid as it stands: the one member left out, "note", is optional.
constexpr const char* kShelf = R"({"title":"t","items":[{"name":"a"}],"tags":["x"],"raw":{}})";

// kShelf with the member `key` set to `json`, or removed when `json` is empty.
std::string shelfWith(std::string_view key, std::string_view json) {
  // Parsed afresh on each call, so changes never add up from case to case. Empty text is not valid
  // JSON, which leaves it free to mean removal.
  JSONValue shelf = JSONValue::parse(kShelf);
  if (json.empty()) {
    shelf.object()->erase(key);
  } else {
    shelf.object()->insertOrAssign(key, JSONValue::parse(json));
  }
  return shelf.encoded();
}

TEST(AnswerReader, ReadsMembersAndCutsListsBeforeReadingTheirElements) {
  // The third item and tag would fail, but lie past the bound of two.
  const Shelf shelf = StoredForm::decodeJSON<Shelf>(
      R"({"title":"t","items":[{"name":"a"},{"name":"b"},{}],"tags":["x","y",null],)"
      R"("raw":{"k":1},"note":"n","other":4})");
  EXPECT_EQ(shelf.title, "t");
  EXPECT_THAT(shelf.items, ElementsAre(Item{"a"}, Item{"b"}));
  EXPECT_THAT(*shelf.tags, ElementsAre("x", "y"));
  EXPECT_EQ(shelf.raw, JSONValue::parse(R"({"k":1})"));
  EXPECT_EQ(shelf.note, "n");

  // A list that is absent and one that is null both read as nullopt. These documents have no
  // "note" either, so its null form is checked separately below.
  for (const std::string& json : {shelfWith("tags", ""), shelfWith("tags", "null")}) {
    SCOPED_TRACE(json);
    const Shelf bare = StoredForm::decodeJSON<Shelf>(json);
    EXPECT_EQ(bare.tags, std::nullopt);
    EXPECT_EQ(bare.note, std::nullopt);
  }
  EXPECT_EQ(StoredForm::decodeJSON<Shelf>(shelfWith("note", "null")).note, std::nullopt);
  EXPECT_TRUE(StoredForm::decodeJSON<Shelf>(shelfWith("items", "[]")).items.empty());
}

// A missing member is reported at the path of the object that lacks it, with the key only in the
// description; a null or wrongly typed member is reported at its own path. So "items" set to [{}]
// fails at items[0] and names "name" in the text, while a null second element fails at items[1],
// counting from zero.
TEST(AnswerReader, FailuresNameTheKindAndThePlace) {
  struct Case {
    const char* name;
    std::string json;
    DecodingError::Kind kind;
    const char* path;
    const char* description;
  };
  using K = DecodingError::Kind;
  constexpr const char* kNull = "Expected a value but found null instead.";
  const Case cases[] = {
      {"a null answer", "null", K::valueNotFound, "", kNull},
      {"an array answer", "[]", K::typeMismatch, "",
       "Expected to decode an object but found an array instead."},
      {"a missing member", shelfWith("title", ""), K::keyNotFound, "",
       "No value associated with key \"title\"."},
      {"a null member", shelfWith("title", "null"), K::valueNotFound, "title", kNull},
      {"a null member read as JSON", shelfWith("raw", "null"), K::valueNotFound, "raw", kNull},
      {"a member of another kind", shelfWith("title", "1"), K::typeMismatch, "title",
       "Expected to decode a string but found a number instead."},
      {"a missing list", shelfWith("items", ""), K::keyNotFound, "",
       "No value associated with key \"items\"."},
      {"a null list", shelfWith("items", "null"), K::valueNotFound, "items", kNull},
      {"a list that is an object", shelfWith("items", "{}"), K::typeMismatch, "items",
       "Expected to decode an array but found an object instead."},
      {"a null element", shelfWith("items", R"([{"name":"a"},null])"), K::valueNotFound,
       "items[1]", kNull},
      {"an element without its member", shelfWith("items", "[{}]"), K::keyNotFound, "items[0]",
       "No value associated with key \"name\"."},
      {"an optional list of another kind", shelfWith("tags", R"("x")"), K::typeMismatch, "tags",
       "Expected to decode an array but found a string instead."},
      {"a bad element of an optional list", shelfWith("tags", "[1]"), K::typeMismatch,
       "tags[0]", "Expected to decode a string but found a number instead."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Caught by hand because kind, path and description are all checked. Without ADD_FAILURE a
    // document that decodes would pass unnoticed.
    try {
      (void)StoredForm::decodeJSON<Shelf>(c.json);
      ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(codingPathText(error.codingPath()), c.path);
      EXPECT_EQ(error.debugDescription(), c.description);
    }
  }
}

// The optional read gives nullopt for null and missing alike; member() is how a caller tells them
// apart.
TEST(AnswerReader, MemberAsItStandsTellsNullFromMissing) {
  const JSONValue value = JSONValue::parse(R"({"a":null,"b":2})");
  StoredPath path;
  const AnswerReader in(value, path);
  EXPECT_TRUE(in.member("a").isNull());
  EXPECT_EQ(in.member("b").intValue(), 2);
  EXPECT_FALSE(in.member("c").has_value());
}

}  // namespace
}  // namespace velto
