/*
 * Turns a broken rule or a caught error into a ContractViolation and hands it to Contract::route.
 * Errors come in through failed(), which recovers the thrown type, drops those to pass over and
 * reports the rest under a shortened type name. unexpected() does the same, then answers what the
 * caller should throw.
 */
#include "contract/check.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "contract/cancellation_error.h"
#include "contract/contract.h"

namespace velto {

std::string ContractSite::file() const {
  std::string out(module);
  out += '/';
  out += contract_internal::baseName(path);
  return out;
}

namespace contract_internal {

void fail(ContractKind kind, std::string message, std::string file, std::uint32_t line,
          std::optional<std::string> errorType) {
  Contract::route(
      ContractViolation(kind, std::move(message), std::move(file), line, std::move(errorType)));
}

namespace {

std::string demangledName(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates with malloc, so its result must be released with free.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

// Drops qualifiers inside template arguments too: "std::vector<velto::Item>" loses "std" at the
// first "::" and "velto" at the second, where the scan stops at the open "<", giving
// "vector<Item>".
std::string unqualifiedName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, 2, "::") != 0) {
      out += name[i];
      continue;
    }
    // Drop the qualifier just written: back to the start of this name, skipping whole
    // bracketed groups ("(anonymous namespace)", "Outer<int>").
    std::size_t start = out.size();
    // Above zero while the backward scan is inside a bracketed group, so the space in "(anonymous
    // namespace)" does not end it.
    int depth = 0;
    while (start > 0) {
      const char c = out[start - 1];
      if (c == '>' || c == ')') {
        ++depth;
      } else if (c == '<' || c == '(') {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && (c == ',' || c == ' ' || c == '*' || c == '&')) {
        break;
      }
      --start;
    }
    out.resize(start);
    ++i;
  }
  return out;
}

bool isPlainTypeName(std::string_view name) {
  if (name.empty() || name.size() > 100) return false;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '<' || c == '>';
    if (!plain) return false;
  }
  return true;
}

void reportUnexpected(const std::type_info& type, std::string_view file, std::uint32_t line) {
  std::string name = unqualifiedName(demangledName(type.name()));
  // A name such as "pair<int, Item>" has a comma and a space, so the error type becomes "error"
  // while the message keeps the name.
  std::string errorType = isPlainTypeName(name) ? name : std::string("error");
  fail(ContractKind::invariant, "an unexpected error: " + name, std::string(file), line,
       std::move(errorType));
}

bool passedOver(const std::exception& error) {
  return dynamic_cast<const CancellationError*>(&error) != nullptr ||
         dynamic_cast<const UnexpectedFailure*>(&error) != nullptr;
}

}  // namespace
}  // namespace contract_internal

void failed(const std::exception& error, std::string_view file, std::uint32_t line) {
  if (contract_internal::passedOver(error)) return;
  contract_internal::reportUnexpected(typeid(error), file, line);
}

void failed(std::exception_ptr error, std::string_view file, std::uint32_t line) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    failed(e, file, line);
  } catch (...) {
    // Finds the type of a thrown value that is not a std::exception, such as int for "throw 42";
    // it works only inside a handler.
    const std::type_info* type = abi::__cxa_current_exception_type();
    contract_internal::reportUnexpected(type != nullptr ? *type : typeid(void), file, line);
  }
}

std::exception_ptr unexpected(std::exception_ptr error, std::string_view file,
                              std::uint32_t line) {
  failed(error, file, line);
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const CancellationError&) {
      return error;
    } catch (...) {
    }
  }
  // Also reached by a null error, and by an UnexpectedFailure, which is replaced by a new one
  // without a second report.
  return std::make_exception_ptr(UnexpectedFailure());
}

}  // namespace velto
