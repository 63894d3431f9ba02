// Small helpers shared by the fuzz targets.
#ifndef VELTO_FUZZ_FUZZ_SUPPORT_H_
#define VELTO_FUZZ_FUZZ_SUPPORT_H_

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/contract.h"

namespace velto::fuzz {

// Stops the run (libFuzzer reports the input) when a property does not hold.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// Broken rules are expected while fuzzing; a handler keeps them out of the log and from
// stopping the process. Call once per input: it installs the handler the first time.
inline void quietContracts() {
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) {});
    return true;
  }();
  (void)installed;
}

// For targets whose readers must never break a rule: a broken rule stops the run, so
// libFuzzer reports the input. Call once per input: it installs the handler the first time.
inline void stopOnBrokenRules() {
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
}

// `value` decoded as T through its stored form, or none when it does not decode.
template <typename T>
std::optional<T> decoded(const JSONValue& value) {
  try {
    return StoredForm::decode<T>(value);
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

// A private folder for the readers of files, made once per process (mode 0700, in shared
// memory where the system has it, so writes and syncs stay cheap) and named by the process
// ("velto-fuzz-<pid>-XXXXXX"). Targets make their files under it and reuse them from input
// to input. libFuzzer ends a run without the exit handlers, so each process first removes
// the folders of processes that are gone.
inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
    constexpr std::string_view prefix = "velto-fuzz-";
    for (std::filesystem::directory_iterator it(base, error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (!name.starts_with(prefix)) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      struct stat status {};
      if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      if (::lstat(it->path().c_str(), &status) != 0 || status.st_uid != ::getuid()) continue;
      std::error_code ignored;
      std::filesystem::remove_all(it->path(), ignored);
    }
    std::string pattern =
        (base / (std::string(prefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Whether this input takes a target's costliest steps (a reader that reads into a buffer of
// its largest size, a folder rebuilt from the input): the first 64 calls of the process,
// which cover the seeds and the one input of a reproduction, then the inputs whose hash is 0
// modulo `every`. A smoke run stays short, and each step still sees a steady share of the
// inputs, the same ones each time.
inline bool costlyStep(std::string_view bytes, unsigned every) {
  static unsigned long calls = 0;
  if (++calls <= 64) return true;
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash % every == 0;
}

// Replaces the content of `file` with `bytes` (creating the folders above it); stops the
// run when the file cannot be written, which is the target's fault, not the reader's.
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  require(!out.fail());
}

// The lines of `bytes` that can each name a file directly in a folder, at most `most` of
// them: lines that are empty, ".", "..", longer than 200 bytes or hold "/" or NUL are passed
// over.
inline std::vector<std::string> fileNames(std::string_view bytes, std::size_t most = 16) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size() && out.size() < most) {
    auto end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view name = bytes.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
      continue;
    }
    out.emplace_back(name);
  }
  return out;
}

// Removes everything inside `folder`, keeping the folder.
inline void emptyFolder(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

}  // namespace velto::fuzz

#endif  // VELTO_FUZZ_FUZZ_SUPPORT_H_
