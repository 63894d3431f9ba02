#include "contract/check.h"

#include <cstdio>

namespace velto {

std::string ContractSite::file() const {
  std::string out(module);
  out += '/';
  out += contract_internal::baseName(path);
  return out;
}

namespace contract_internal {

// Placeholder until violation handling lands: write the violation to standard error.
void fail(ContractKind kind, std::string message, std::string file, std::uint32_t line,
          std::optional<std::string> errorType) {
  const ContractViolation v(kind, std::move(message), std::move(file), line, std::move(errorType));
  std::fprintf(stderr, "%s\n", v.description().c_str());
}

}  // namespace contract_internal

void failed(const std::exception&, std::string_view, std::uint32_t) {}
void failed(std::exception_ptr, std::string_view, std::uint32_t) {}

std::exception_ptr unexpected(std::exception_ptr error, std::string_view, std::uint32_t) {
  return error;
}

}  // namespace velto
