// The operation table against the area headers, and every row run on generic answers.
//
// Which declarations are operations. In each header client/<area>/<name>.h, the body of
// every `struct <Name>API` at namespace level (from its `{` to the `};` that starts a line)
// is read with comments dropped. Every member declaration there with a parameter list
// counts, as "<Name>API::<function>", once per overload, except:
//   - constructors, destructors and operators, and declarations that are `= default` or
//     `= delete`;
//   - functions defined in the header itself (an inline body): those only hand out a member
//     of the record or a record made from one, and call no server;
//   - functions that return an area record or the root (a type whose name ends in "API"):
//     they hand out an area, and the area's own operations are counted where it is declared;
//   - static functions, unless a parameter is a client (ToolClient, CoreClient, VeltoHTTP,
//     VeltoAPI or an HTTPTransport): without one a static function cannot reach the server.
// Members inside a nested type's braces, type aliases and data members are not functions
// and do not count.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "fuzz/operations/answering_transport.h"
#include "fuzz/operations/operation_table.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto::fuzz {
namespace {

// ---- The operations the headers declare.

std::string withoutComments(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "//") {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 1;
      out += ' ';
    } else if (text[i] == '"') {
      // A string literal is kept as an empty one: its text could look like code.
      ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      out += "\"\"";
    } else {
      out += text[i];
    }
  }
  return out;
}

// One member declaration of a record body, at the body's own level.
struct Declaration {
  std::string text;     // up to its parameter list's end and what follows, spaces squeezed
  bool inlineBody = false;
};

std::vector<Declaration> declarations(std::string_view body) {
  std::vector<Declaration> out;
  std::string current;
  int parens = 0;
  bool sawParameters = false;
  const auto finish = [&](bool inlineBody) {
    std::string squeezed;
    std::istringstream words(current);
    for (std::string word; words >> word;) squeezed += (squeezed.empty() ? "" : " ") + word;
    if (!squeezed.empty()) out.push_back({squeezed, inlineBody});
    current.clear();
    sawParameters = false;
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '(') ++parens, sawParameters = true;
    if (c == ')') --parens;
    if (c == '{' && parens == 0) {
      // A body (of a function, or of a nested type) or a brace initializer: skipped whole.
      int depth = 0;
      for (; i < body.size(); ++i) {
        if (body[i] == '{') ++depth;
        if (body[i] == '}' && --depth == 0) break;
      }
      if (sawParameters) {
        finish(true);
        // A function body may be followed by a stray ';'.
      }
      continue;
    }
    if (c == ';' && parens == 0) {
      finish(false);
      continue;
    }
    if ((c == ':' && parens == 0 && current.find_first_not_of(" \t\n") != std::string::npos &&
         (current.ends_with("public") || current.ends_with("private") ||
          current.ends_with("protected")))) {
      current.clear();
      continue;
    }
    current += c;
  }
  return out;
}

// The types through which a static function could reach the server.
constexpr std::string_view kClients[] = {"ToolClient", "CoreClient", "VeltoHTTP", "VeltoAPI",
                                         "HTTPTransport"};

// The function name a declaration declares, or empty when it declares no operation of
// `record` (see the rule at the top of this file).
std::string operationName(const Declaration& d, const std::string& record) {
  const std::string& text = d.text;
  if (d.inlineBody) return {};
  if (text.ends_with("= default") || text.ends_with("= delete")) return {};
  if (text.starts_with("using ") || text.starts_with("friend ") || text.starts_with("typedef "))
    return {};
  // The first '(' outside template arguments.
  int angles = 0;
  std::size_t open = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') ++angles;
    if (text[i] == '>') --angles;
    if (text[i] == '(' && angles == 0) {
      open = i;
      break;
    }
  }
  if (open == std::string::npos) return {};
  std::size_t end = open;
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) ||
                       text[start - 1] == '_' || text[start - 1] == '~')) {
    --start;
  }
  const std::string name = text.substr(start, end - start);
  const std::string head = text.substr(0, start);
  if (name.empty() || name == record || name.starts_with('~')) return {};
  if (head.find("operator") != std::string::npos || name == "operator") return {};
  // The return type's last word.
  const std::size_t typeEnd = head.find_last_not_of(" &*");
  if (typeEnd != std::string::npos && typeEnd >= 2 && head.substr(typeEnd - 2, 3) == "API") return {};
  const bool isStatic = (" " + head).find(" static ") != std::string::npos;
  if (isStatic) {
    const std::string parameters = text.substr(open);
    const bool takesClient = std::any_of(
        std::begin(kClients), std::end(kClients),
        [&](std::string_view client) { return parameters.find(client) != std::string::npos; });
    if (!takesClient) return {};
  }
  return record + "::" + name;
}

struct Declared {
  // Each operation's name, once per overload.
  std::multiset<std::string> names;
  // The count of operations in each area folder.
  std::map<std::string, int> perArea;
  // The area folder of each record.
  std::map<std::string, std::string> areaOf;
};

Declared declaredOperations() {
  Declared out;
  const std::filesystem::path client = std::filesystem::path(VELTO_SOURCE_DIR) / "client";
  for (const auto& folder : std::filesystem::directory_iterator(client)) {
    if (!folder.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      if (file.path().extension() != ".h") continue;
      std::ifstream in(file.path());
      std::stringstream read;
      read << in.rdbuf();
      const std::string text = withoutComments(read.str());
      const std::string area = folder.path().filename().string();
      for (std::size_t at = 0; (at = text.find("struct ", at)) != std::string::npos; at += 7) {
        if (at > 0 && text[at - 1] != '\n') continue;
        std::size_t nameEnd = at + 7;
        while (nameEnd < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == '_')) {
          ++nameEnd;
        }
        const std::string name = text.substr(at + 7, nameEnd - at - 7);
        const std::size_t open = text.find_first_of("{;", nameEnd);
        if (!name.ends_with("API") || open == std::string::npos || text[open] != '{') continue;
        const std::size_t end = text.find("\n};", open);
        out.areaOf[name] = area;
        for (const Declaration& d : declarations(std::string_view(text).substr(open + 1, end - open - 1))) {
          const std::string op = operationName(d, name);
          if (op.empty()) continue;
          out.names.insert(op);
          ++out.perArea[area];
        }
      }
    }
  }
  return out;
}

TEST(OperationTable, HoldsEveryDeclaredOperationOnce) {
  const Declared declared = declaredOperations();
  std::multiset<std::string> rows;
  std::map<std::string, int> rowsPerArea;
  for (const Operation& row : allOperations()) {
    const std::string name(row.name);
    rows.insert(name);
    const auto record = declared.areaOf.find(name.substr(0, name.find("::")));
    ++rowsPerArea[record == declared.areaOf.end() ? "(none)" : record->second];
  }
  ASSERT_GT(declared.names.size(), 100u) << "the headers were not read from " << VELTO_SOURCE_DIR;
  for (const auto& [area, count] : declared.perArea) {
    std::printf("%-14s declared %3d, rows %3d\n", area.c_str(), count, rowsPerArea[area]);
  }

  std::vector<std::string> missing, extra;
  for (auto it = declared.names.begin(); it != declared.names.end(); it = declared.names.upper_bound(*it)) {
    for (auto n = rows.count(*it); n < declared.names.count(*it); ++n) missing.push_back(*it);
  }
  for (auto it = rows.begin(); it != rows.end(); it = rows.upper_bound(*it)) {
    for (auto n = declared.names.count(*it); n < rows.count(*it); ++n) extra.push_back(*it);
  }
  EXPECT_THAT(missing, ::testing::IsEmpty()) << "operations without a row";
  EXPECT_THAT(extra, ::testing::IsEmpty()) << "rows without an operation (or one row too many)";
}

TEST(OperationTable, CountsByTheHeaderRule) {
  const std::string body = withoutComments(R"(
  ToolClient tools;
  static constexpr int bound = 3;
  struct Options { int a = 0; void f(); };
  using Callback = std::function<void(int)>;
  std::function<bool(int)> check;
  ExampleAPI(ToolClient tools);
  ~ExampleAPI();
  bool operator==(const ExampleAPI&) const = default;
  [[nodiscard]] const ToolClient& client() const noexcept { return tools; }
  [[nodiscard]] OtherAPI other() const;
  [[nodiscard]] static bool isID(std::string_view text);
  [[nodiscard]] static Answer fetch(const ToolClient& tools, int n);
  // void commented(int);
  [[nodiscard]] std::vector<Row> list(std::optional<int> limit = std::nullopt) const;
  Row add(const std::string& name, const std::vector<std::string>& extras = {}) const;
  Row add(int id) const;
)");
  std::multiset<std::string> names;
  for (const Declaration& d : declarations(body)) {
    if (const std::string op = operationName(d, "ExampleAPI"); !op.empty()) names.insert(op);
  }
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("ExampleAPI::fetch", "ExampleAPI::list",
                                                     "ExampleAPI::add", "ExampleAPI::add"));
}

// ---- Every row on generic answers.

// The row under way, for a failed check (which aborts the process) to name.
char runningRow[512] = "";

void nameRunningRow(int) {
  const ssize_t written = ::write(STDERR_FILENO, runningRow, std::strlen(runningRow));
  static_cast<void>(written);
}

// A JSON list of `count` small objects, each with its own id and name.
std::string longList(int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += R"({"id":"i)" + std::to_string(i) + R"("})";
  }
  return out + "]";
}

// The members of answers that hold lists most often, across the areas.
constexpr std::string_view kListMembers[] = {
    "items", "rows",     "runs",    "agents", "events",  "people",
    "spaces", "caps",    "keys",    "entries", "messages", "sessions",
};

struct Answer {
  std::string_view name;
  std::string bytes;
};

const std::vector<Answer>& genericAnswers() {
  static const std::vector<Answer> answers = [] {
    const std::string list = longList(20000);
    std::string everyList = "{";
    for (const std::string_view member : kListMembers) {
      if (everyList.size() > 1) everyList += ',';
      everyList += '"' + std::string(member) + "\":" + list;
    }
    everyList += '}';
    return std::vector<Answer>{{"{}", "{}"}, {"[]", "[]"}, {"null", "null"},
                               {"a long list", list}, {"every list long", everyList}};
  }();
  return answers;
}

// One run of the rows: an answer, and the share of the rows (every `shards`-th row from
// `shard`): the answer with every list long takes a while for each row, and is run in
// shares that ctest runs side by side.
struct Run {
  std::size_t answer;
  std::size_t shard = 0;
  std::size_t shards = 1;
};

void PrintTo(const Run& run, std::ostream* out) {
  *out << "answer " << run.answer << ", share " << run.shard << " of " << run.shards;
}

class EveryRow : public ::testing::TestWithParam<Run> {};

TEST_P(EveryRow, KeepsTheRulesAndTheChecks) {
  const Answer& answer = genericAnswers()[GetParam().answer];
  const auto transport = std::make_shared<AnsweringTransport>(answer.bytes);
  const VeltoAPI api = answeredRoot(transport);
  const auto previous = std::signal(SIGABRT, nameRunningRow);
  const std::vector<Operation> rows = allOperations();
  for (std::size_t i = GetParam().shard; i < rows.size(); i += GetParam().shards) {
    const Operation& row = rows[i];
    std::snprintf(runningRow, sizeof runningRow, "\nthe check that failed: row %.*s, answer %.*s\n",
                  static_cast<int>(row.name.size()), row.name.data(),
                  static_cast<int>(answer.name.size()), answer.name.data());
    ScopedContractRecorder contracts;
    runRow(row, api);
    for (const ContractViolation& violation : contracts.violations()) {
      ADD_FAILURE() << row.name << " on " << answer.name << ": " << violation.description();
    }
  }
  std::signal(SIGABRT, previous);
}

std::vector<Run> runs() {
  // The long answers take most of the time: they run in shares, so that each test stays
  // well inside its time-out under ThreadSanitizer on a busy machine too.
  std::vector<Run> out{{0}, {1}, {2}};
  for (std::size_t shard = 0; shard < 6; ++shard) out.push_back({3, shard, 6});
  for (std::size_t shard = 0; shard < 24; ++shard) out.push_back({4, shard, 24});
  return out;
}

std::string runName(const ::testing::TestParamInfo<Run>& info) {
  static constexpr const char* names[] = {"EmptyObject", "EmptyList", "Null", "LongList",
                                          "EveryListLong"};
  std::string name = names[info.param.answer];
  if (info.param.shards > 1) name += "_" + std::to_string(info.param.shard);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Answers, EveryRow, ::testing::ValuesIn(runs()), runName);

}  // namespace
}  // namespace velto::fuzz
