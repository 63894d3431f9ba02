// A parsed document shared by copies of its root on many threads at once: reading, copying,
// copying nested values and dropping copies, while one thread changes a copy of its own; and
// documents parsed and dropped while a thread's thread-local objects are destroyed.
#include <gtest/gtest.h>

#include <cstddef>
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

// What one thread-local object of a thread does with JSON in its destructor, when the
// thread ends: reads the document it holds and drops it, then parses `atExit`.
struct AtThreadExit {
  JSONValue held;
  const std::string* atExit = nullptr;
  std::string* heldSeen = nullptr;
  std::string* parsedSeen = nullptr;

  // What a value read: its size and last element, for the arrays these tests parse.
  static std::string summary(const JSONValue& value) {
    const JSONValue::Array* items = value.array();
    if (items == nullptr || items->empty()) return value.encoded();
    return std::to_string(items->size()) + " " + items->back().encoded();
  }

  static AtThreadExit& ofThisThread() {
    thread_local AtThreadExit work;
    return work;
  }

  ~AtThreadExit() {
    if (heldSeen != nullptr) *heldSeen = summary(held);
    held = nullptr;
    if (atExit != nullptr) *parsedSeen = summary(JSONValue::parse(*atExit));
  }
};

// The arena keeps per thread a parser, the stacks documents are built on, and freed memory
// for the next document, released among the thread's thread-local destructors. A document
// dropped or parsed in another thread-local object's destructor, before or after that
// release (the object made before or after the thread's first document), and a thread whose
// first document is parsed there, each read as anywhere else, with nothing used after it
// was freed, freed twice or left behind. A page over 16 MB has a parser of its own, kept
// with its memory.
TEST(JSONValueConcurrency, DocumentsParsedAndDroppedAsAThreadEndsReadAsElsewhere) {
  const std::string small = R"([{"id":"a-1","n":1},{"id":"a-2","tags":["x","y"]}])";
  // Long texts, so that a page of this size is quick to read under the sanitizers.
  const std::string line(4000, 'x');
  std::string large = "[";
  for (int i = 0; large.size() <= 17 * 1024 * 1024; ++i) {
    if (i > 0) large += ',';
    large += R"({"id":"item-)" + std::to_string(i) + R"(","text":"\u00e9)" + line + R"("})";
  }
  large += "]";
  const std::string smallRead = AtThreadExit::summary(JSONValue::parse(small));
  const std::string largeRead = AtThreadExit::summary(JSONValue::parse(large));

  struct Case {
    const char* name;
    bool madeFirst;                      // the object is made before the thread's documents
    std::vector<const std::string*> before;  // parsed and dropped in turn by the thread
    const std::string* held;             // parsed by the thread, dropped by the object
    const std::string* atExit;           // parsed by the object
  };
  const Case cases[] = {
      {"made first: parses at exit", true, {&small}, nullptr, &small},
      {"made first: drops and parses a large page at exit", true, {&small}, &large, &large},
      {"made first: the thread's first document is parsed at exit", true, {}, nullptr, &small},
      {"made after: drops and parses at exit", false, {&small}, &small, &small},
      {"made after: a large page after a small one was dropped", false, {&small, &large}, &large,
       &small},
      {"made after: drops a small document after a large one", false, {&large}, &small, &small},
  };
  struct Seen {
    std::string held;
    std::string parsed;
  };
  std::vector<Seen> seen(std::size(cases));
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      threads.emplace_back([&c = cases[i], &seen = seen[i]] {
        if (c.madeFirst) static_cast<void>(AtThreadExit::ofThisThread());
        for (const std::string* text : c.before) static_cast<void>(JSONValue::parse(*text));
        AtThreadExit& work = AtThreadExit::ofThisThread();
        if (c.held != nullptr) {
          work.held = JSONValue::parse(*c.held);
          work.heldSeen = &seen.held;
        }
        work.atExit = c.atExit;
        work.parsedSeen = &seen.parsed;
      });
    }
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto readOf = [&](const std::string* text) {
      return text == nullptr ? std::string() : text == &small ? smallRead : largeRead;
    };
    EXPECT_EQ(seen[i].held, readOf(c.held));
    EXPECT_EQ(seen[i].parsed, readOf(c.atExit));
  }
}

}  // namespace
}  // namespace velto
