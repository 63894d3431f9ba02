/*
 * Checks that Boxed behaves like an optional that owns its value: copies are independent, equality
 * looks at contents, and an empty box equals nullopt. The sample types also run through StoredForm
 * to pin how a box is written and read.
 */
#include "client/core/boxed.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/stored_form.h"

namespace velto {
namespace boxed_sample {

struct Large {
  std::string name;
  int count = 0;
  friend bool operator==(const Large&, const Large&) = default;
};
VELTO_STORED_FIELDS(Large, name, count)

struct Holder {
  std::string id;
  Boxed<Large> large;
  friend bool operator==(const Holder&, const Holder&) = default;
};
VELTO_STORED_FIELDS(Holder, id, large)

}  // namespace boxed_sample

namespace {

using boxed_sample::Holder;
using boxed_sample::Large;

TEST(Boxed, CopiesAreDeepAndCompareByValue) {
  Boxed<Large> a = Large{"a", 1};
  Boxed<Large> copy = a;
  ASSERT_TRUE(copy);
  copy->count = 2;
  EXPECT_EQ(a->count, 1);
  EXPECT_NE(a, copy);
  copy->count = 1;
  EXPECT_EQ(a, copy);
  // Equal boxes still hold separate objects, so a change through one cannot show in the other.
  EXPECT_NE(&*a, &*copy);

  Boxed<Large> moved = std::move(copy);
  EXPECT_EQ(moved, a);
  EXPECT_EQ(Boxed<Large>(), std::nullopt);
  EXPECT_NE(a, Boxed<Large>());
  EXPECT_EQ(a, (std::optional<Large>(Large{"a", 1})));
  EXPECT_THROW((void)Boxed<Large>().value(), std::bad_optional_access);
}

TEST(Boxed, AssignsFromOptionalsAndNone) {
  Boxed<Large> box;
  box = std::optional<Large>(Large{"x", 3});
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->name, "x");
  box = std::optional<Large>();
  EXPECT_FALSE(box);
  box.emplace(Large{"y", 4});
  EXPECT_EQ(box.optional(), (std::optional<Large>(Large{"y", 4})));
  box = std::nullopt;
  EXPECT_FALSE(box);
}

TEST(Boxed, StoredFormLeavesAnAbsentBoxOut) {
  const Holder full{"h", Large{"n", 7}};
  // Keys come out sorted, count before name, whatever the order in VELTO_STORED_FIELDS.
  EXPECT_EQ(StoredForm::encodeJSON(full), R"({"id":"h","large":{"count":7,"name":"n"}})");
  EXPECT_EQ(StoredForm::decodeJSON<Holder>(StoredForm::encodeJSON(full)), full);
  const Holder empty{"h", std::nullopt};
  EXPECT_EQ(StoredForm::encodeJSON(empty), R"({"id":"h"})");
  // Reading accepts more than writing produces: an empty box is written by leaving the key out,
  // but an explicit null also reads back as empty.
  EXPECT_EQ(StoredForm::decodeJSON<Holder>(R"({"id":"h","large":null})"), empty);
}

}  // namespace
}  // namespace velto
