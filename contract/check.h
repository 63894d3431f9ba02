// Contract checks: one way for every function of the client to state a rule, test it and
// hand a broken rule to the violation handling (logged, folded, counted and reported in
// production; kept and stopped in development).
//
// Not for validating a person's input: a failed check means the code or a peer broke a
// rule, and the caller still takes its own safe branch.
//
// Use the macros, which capture the source location and build the message only when the
// check fails:
//
//   if (!VELTO_PRE(limit >= 1 && limit <= 100, "a page of 1 to 100")) return {};
//
#ifndef VELTO_CONTRACT_CHECK_H_
#define VELTO_CONTRACT_CHECK_H_

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "contract/contract_kind.h"
#include "contract/contract_violation.h"
#include "contract/unexpected_failure.h"

// The module a source file belongs to, reported before its file name
// ("VeltoClient/json_value.cpp"). Each library target defines it.
#ifndef VELTO_MODULE_NAME
#define VELTO_MODULE_NAME "Velto"
#endif

namespace velto {

// Where a check stands in the source: the kind of rule, the module, the file name as the
// compiler gave it, and the line. The macros make one per check as a static constant and
// pass it by reference, so a holding check costs one test; the reported file text is built
// from it only when a failure is reported. A failing check is folded by the address of its
// site before any text is made.
struct ContractSite {
  ContractKind kind = ContractKind::precondition;
  std::string_view module;
  std::string_view path;
  std::uint32_t line = 0;

  // The reported file: the module, "/", and the file name of `path` with its extension.
  [[nodiscard]] std::string file() const;
};

namespace contract_internal {

// Builds and routes one violation. Out of line so that a holding check stays one branch.
void fail(ContractKind kind, std::string message, std::string file, std::uint32_t line,
          std::optional<std::string> errorType);

template <typename Message>
std::string evaluate(Message&& message) {
  if constexpr (std::is_invocable_v<Message&>) {
    return std::string(message());
  } else {
    return std::string(std::forward<Message>(message));
  }
}

// Folds one failure at `site` without building anything: true when the site's place was
// reported within the fold window and no handler is installed (production mode), after
// counting the failure as a repeat of that place. Never locks; never throws.
[[nodiscard]] bool foldAt(const ContractSite& site) noexcept;

// Builds the violation of a failure at `site` with `message` and routes it.
void failAt(const ContractSite& site, std::string message);

// The failing branch of a sited check: folded, or the message evaluated once and the
// violation routed. Always false. Kept out of line so a holding check stays one branch.
template <typename Message>
[[gnu::noinline, gnu::cold]] bool failSite(const ContractSite& site, Message&& message) {
  if (!foldAt(site)) failAt(site, evaluate(std::forward<Message>(message)));
  return false;
}

}  // namespace contract_internal

// Tests `condition`; when it is false, calls `message` (a callable giving the rule phrase)
// once, builds a violation at `file`:`line` and routes it. Returns `condition`. Never throws;
// in development mode a failed check stops the process.
template <typename Message>
inline bool check(ContractKind kind, bool condition, Message&& message,
                  std::string_view file, std::uint32_t line,
                  std::optional<std::string> errorType) {
  if (condition) [[likely]] {
    return true;
  }
  contract_internal::fail(kind, contract_internal::evaluate(std::forward<Message>(message)),
                          std::string(file), line, std::move(errorType));
  return false;
}

// As above, without an error type (nearly every call site).
template <typename Message>
inline bool check(ContractKind kind, bool condition, Message&& message,
                  std::string_view file, std::uint32_t line) {
  if (condition) [[likely]] {
    return true;
  }
  contract_internal::fail(kind, contract_internal::evaluate(std::forward<Message>(message)),
                          std::string(file), line, std::nullopt);
  return false;
}

// As `check`, for a site made by the macros (its kind, file and line). A failure at a
// place reported within the fold window is folded without calling `message`.
template <typename Message>
inline bool checkAt(bool condition, Message&& message, const ContractSite& site) {
  if (condition) [[likely]] {
    return true;
  }
  return contract_internal::failSite(site, std::forward<Message>(message));
}

// A precondition, postcondition or invariant check without an error type. Returns the
// condition; the message is evaluated only when it is false.
template <typename Message>
inline bool pre(bool condition, Message&& message, std::string_view file, std::uint32_t line) {
  return check(ContractKind::precondition, condition, std::forward<Message>(message), file, line);
}
template <typename Message>
inline bool post(bool condition, Message&& message, std::string_view file, std::uint32_t line) {
  return check(ContractKind::postcondition, condition, std::forward<Message>(message), file,
               line);
}
template <typename Message>
inline bool invariant(bool condition, Message&& message, std::string_view file,
                      std::uint32_t line) {
  return check(ContractKind::invariant, condition, std::forward<Message>(message), file, line);
}

// Evaluates `condition(value)`; when it is false, routes a postcondition violation. Returns
// the value unchanged in either case.
template <typename T, typename Condition, typename Message>
T ensures(T value, Condition&& condition, Message&& message, std::string_view file,
          std::uint32_t line) {
  post(static_cast<bool>(condition(std::as_const(value))), std::forward<Message>(message), file,
       line);
  return value;
}

// As `ensures`, but throws `UnexpectedFailure` after routing the violation when the
// condition fails.
template <typename T, typename Condition, typename Message>
T ensured(T value, Condition&& condition, Message&& message, std::string_view file,
          std::uint32_t line) {
  if (!post(static_cast<bool>(condition(std::as_const(value))), std::forward<Message>(message),
            file, line)) {
    throw UnexpectedFailure();
  }
  return value;
}

// Reports an error its caller did not expect as an invariant violation whose message is
// "an unexpected error: " and the error's unqualified type name. A `CancellationError` and
// an `UnexpectedFailure` are passed over. The error type is the type name when it is 1 to
// 100 ASCII letters, digits, "_", ".", "<" and ">", else "error".
void failed(const std::exception& error, std::string_view file, std::uint32_t line);
void failed(std::exception_ptr error, std::string_view file, std::uint32_t line);

// Calls `failed`, then answers what the caller should throw: the error itself for a
// cancellation, a new `UnexpectedFailure` for anything else.
[[nodiscard]] std::exception_ptr unexpected(std::exception_ptr error, std::string_view file,
                                            std::uint32_t line);

namespace contract_internal {

constexpr std::string_view baseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file name of a check's path, found while compiling so a holding check costs nothing.
consteval std::string_view siteFileName(std::string_view path) { return baseName(path); }

}  // namespace contract_internal
}  // namespace velto

// The reported file of the line that uses it ("VeltoClient/json_value.cpp").
#define VELTO_CONTRACT_FILE_()                                                          \
  (::velto::ContractSite{::velto::ContractKind::invariant, VELTO_MODULE_NAME,           \
                         ::velto::contract_internal::siteFileName(__FILE__), 0}         \
       .file())

// One check: its site is a static constant of its own, so the holding path is one test
// and one branch, and a failing one is folded by the site's address.
#define VELTO_CHECK_(kind, cond, msg)                                                      \
  ([&]() -> bool {                                                                         \
    static constexpr ::velto::ContractSite veltoCheckSite_{                                \
        (kind), VELTO_MODULE_NAME, ::velto::contract_internal::siteFileName(__FILE__),     \
        static_cast<std::uint32_t>(__LINE__)};                                             \
    return ::velto::checkAt(static_cast<bool>(cond), [&] { return (msg); }, veltoCheckSite_); \
  }())

// A precondition check: the condition holds, or the violation is routed. Returns the condition.
#define VELTO_PRE(cond, msg) VELTO_CHECK_(::velto::ContractKind::precondition, cond, msg)
// A postcondition check. Returns the condition.
#define VELTO_POST(cond, msg) VELTO_CHECK_(::velto::ContractKind::postcondition, cond, msg)
// An invariant check. Returns the condition.
#define VELTO_INVARIANT(cond, msg) VELTO_CHECK_(::velto::ContractKind::invariant, cond, msg)

// A precondition an operation cannot go on without: a broken one is routed like any
// other, then the operation stops with UnexpectedFailure.
#define VELTO_REQUIRE(cond, msg)                                     \
  do {                                                               \
    if (!VELTO_PRE(cond, msg)) throw ::velto::UnexpectedFailure();  \
  } while (false)
// A postcondition an operation cannot return without: a broken one is routed, then the
// operation stops with UnexpectedFailure and what was read is dropped.
#define VELTO_ENSURE(cond, msg)                                      \
  do {                                                               \
    if (!VELTO_POST(cond, msg)) throw ::velto::UnexpectedFailure(); \
  } while (false)

// Reports an unexpected error (a `std::exception` or `std::exception_ptr`) at this line.
#define VELTO_FAILED(error) \
  ::velto::failed((error), VELTO_CONTRACT_FILE_(), static_cast<std::uint32_t>(__LINE__))

// The error to throw after an unexpected one: the cancellation itself, else `UnexpectedFailure`.
#define VELTO_UNEXPECTED(error) \
  ::velto::unexpected((error), VELTO_CONTRACT_FILE_(), static_cast<std::uint32_t>(__LINE__))

#endif  // VELTO_CONTRACT_CHECK_H_
