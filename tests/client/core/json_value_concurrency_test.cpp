// A parsed document shared by copies of its root on many threads at once: reading, copying,
// copying nested values and dropping copies, while one thread changes a copy of its own.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "client/core/json_value.h"

namespace velto {
namespace {

TEST(JSONValueConcurrency, CopiesOfOneRootAreReadAndDroppedOnManyThreads) {
  const JSONValue root =
      JSONValue::parse(R"({"list":[{"k":"v","n":[1,2]},"text",3],"caf\u00e9":{"z":null}})");
  const std::string written = root.encoded();
  std::vector<std::string> seen(8);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
      threads.emplace_back([&root, &seen, t] {
        std::string last;
        for (int i = 0; i < 500; ++i) {
          JSONValue copy = root;
          const JSONValue nested = (*root["list"].array())[0];
          last = copy.encoded() + nested.encoded();
          if (t % 2 == 0) {
            copy.object()->insertOrAssign("thread", static_cast<double>(t));
            (*copy.object())["list"].array()->push_back(i);
          }
        }
        seen[t] = last;
      });
    }
  }
  for (const auto& text : seen) EXPECT_EQ(text, written + R"({"k":"v","n":[1,2]})");
  EXPECT_EQ(root.encoded(), written);
}

}  // namespace
}  // namespace velto
