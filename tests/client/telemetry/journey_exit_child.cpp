// A process that ends many journey attempts on several threads and on its main thread,
// then returns from main at once. Run by journey_exit_test.cpp, which reads the queue file
// it leaves behind.
//
//   journey_exit_child <folder> <attempts per thread>
//
// Exit status 0 when main returned; whatever the process died of otherwise.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/core/client_identity.h"
#include "client/telemetry/journey_reporter.h"

int main(int argc, char** argv) {
  using namespace velto;
  if (argc != 3) return 64;
  const std::filesystem::path folder = argv[1];
  const int each = std::atoi(argv[2]);
  JourneyReporter::configure(
      ClientIdentity{"mac", "1.4.0", "812", std::nullopt, "0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d"},
      std::nullopt, folder);

  const auto endSome = [each](bool failSome) {
    for (int i = 0; i < each; ++i) {
      const auto attempt = JourneyReporter::begin(Journey::chatOpen);
      if (failSome && i % 4 == 0) {
        attempt.fail({.outcome = JourneyOutcome::timeout});
      } else {
        attempt.ok();
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) threads.emplace_back(endSome, t == 0);
  for (auto& thread : threads) thread.join();
  endSome(true);  // the main thread's endings are saved on the save queue, coalesced
  return 0;
}
