// onFreshThread: runs a piece of a test on a thread of its own, for what a thread keeps
// between calls (an answer's memory, a parser), which a new thread has none of yet.
#ifndef VELTO_TESTS_SUPPORT_FRESH_THREAD_H_
#define VELTO_TESTS_SUPPORT_FRESH_THREAD_H_

#include <thread>

namespace velto::testing {

// What `work` gives, run on a new thread that ends before this returns.
template <typename Work>
auto onFreshThread(Work work) {
  decltype(work()) seen{};
  std::thread thread([&] { seen = work(); });
  thread.join();
  return seen;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_SUPPORT_FRESH_THREAD_H_
