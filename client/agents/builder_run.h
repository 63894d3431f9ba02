// The records of author runs, the background work in which the person's assistant writes a
// cap, changes one, goes on after the person's answer, or connects a key: what a start got
// back (BuilderStarted), a template and a key-assistant turn to start from (AuthorTemplate,
// AssistantTurn), one run with its lines (BuilderRun, BuilderLine) and one row of the run
// list (BuilderRunSummary), with their readers.
//
// Not the operations (BuilderRunsAPI in builder_runs_api.h) nor how a finished or waiting run
// is told to the person.
#ifndef VELTO_CLIENT_AGENTS_BUILDER_RUN_H_
#define VELTO_CLIENT_AGENTS_BUILDER_RUN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// What a start operation got back: a background run was started (its id), or the answer
// did not report a running run and is given whole for the caller to read.
struct BuilderStarted {
  struct Run {
    std::string id;
    friend bool operator==(const Run&, const Run&) = default;
  };
  struct Answered {
    JSONValue answer;
    friend bool operator==(const Answered&, const Answered&) = default;
  };

  std::variant<Run, Answered> value;

  [[nodiscard]] static BuilderStarted run(std::string id) { return {Run{std::move(id)}}; }
  [[nodiscard]] static BuilderStarted answered(JSONValue answer) {
    return {Answered{std::move(answer)}};
  }

  friend bool operator==(const BuilderStarted&, const BuilderStarted&) = default;
};

// The template a new cap starts from, stored as {"id", "conversation"}.
struct AuthorTemplate {
  // The template: 1 to 60 characters.
  std::string id;
  // The template's question conversation: 1 to 40 characters.
  std::string conversation;

  // Precondition "a template and a conversation, by id" is reported when broken; the value is
  // made all the same.
  [[nodiscard]] static AuthorTemplate make(std::string id, std::string conversation);

  friend bool operator==(const AuthorTemplate&, const AuthorTemplate&) = default;
};

VELTO_STORED_FIELDS(AuthorTemplate, id, conversation)

// One turn of the key assistant.
struct AssistantTurn {
  // The person's words that start it.
  struct Start {
    std::string message;
    friend bool operator==(const Start&, const Start&) = default;
  };
  // The id of a key to connect.
  struct Fix {
    std::string keyID;
    friend bool operator==(const Fix&, const Fix&) = default;
  };
  // The key assistant's conversation and the person's answer to it.
  struct Reply {
    std::string conversation;
    std::string message;
    friend bool operator==(const Reply&, const Reply&) = default;
  };
  // The key assistant's conversation to continue.
  struct GoOn {
    std::string conversation;
    friend bool operator==(const GoOn&, const GoOn&) = default;
  };

  std::variant<Start, Fix, Reply, GoOn> value;

  [[nodiscard]] static AssistantTurn start(std::string message) { return {Start{std::move(message)}}; }
  [[nodiscard]] static AssistantTurn fix(std::string keyID) { return {Fix{std::move(keyID)}}; }
  [[nodiscard]] static AssistantTurn reply(std::string conversation, std::string message) {
    return {Reply{std::move(conversation), std::move(message)}};
  }
  [[nodiscard]] static AssistantTurn goOn(std::string conversation) {
    return {GoOn{std::move(conversation)}};
  }

  friend bool operator==(const AssistantTurn&, const AssistantTurn&) = default;
};

// One step of an author run, stored as {"text", "tone"}. Compared and hashed by value.
struct BuilderLine {
  enum class Tone { work, done, problem };

  // Not empty.
  std::string text;
  Tone tone = Tone::done;

  // Precondition "a step says something" (text not empty) is reported when broken; the line
  // is made all the same.
  [[nodiscard]] static BuilderLine make(std::string text, Tone tone);

  friend bool operator==(const BuilderLine&, const BuilderLine&) = default;
};

template <>
struct RawValues<BuilderLine::Tone> {
  static constexpr std::array values{RawCase{BuilderLine::Tone::work, "work"},
                                     RawCase{BuilderLine::Tone::done, "done"},
                                     RawCase{BuilderLine::Tone::problem, "problem"}};
};

VELTO_STORED_FIELDS(BuilderLine, text, tone)

// One author run as shown. A value; equality member by member; safe to share between threads.
// Its stored form (for the host app's storage) uses the member names as keys; it is not the
// wire form that read() takes.
struct BuilderRun {
  // The run; not empty.
  std::string id;
  // How it stands; "running" while it works; not empty.
  std::string status;
  bool live = false;
  std::optional<Date> startedAt;
  // Its steps in the server's order; at most maxLines.
  std::vector<BuilderLine> lines;
  // What the run produced or asks.
  std::optional<JSONValue> answer;
  // The cap the run wrote or changes.
  std::optional<std::string> capID;
  // The run this run picks up, and the run that picked this one up.
  std::optional<std::string> continues;
  std::optional<std::string> pickedUpBy;
  // The tool that started the run.
  std::optional<std::string> tool;

  // The most lines a run holds: the first ones the server sends are kept, the rest dropped,
  // so a long run cannot grow the app's memory without end.
  static constexpr std::size_t maxLines = 200;

  // A run from its members. Precondition "a run names itself and how it stands" (id and
  // status not empty) is reported when broken; the run is made all the same.
  [[nodiscard]] static BuilderRun make(std::string id, std::string status, bool live,
                                       std::optional<Date> startedAt,
                                       std::vector<BuilderLine> lines,
                                       std::optional<JSONValue> answer,
                                       std::optional<std::string> capID,
                                       std::optional<std::string> continues,
                                       std::optional<std::string> pickedUpBy,
                                       std::optional<std::string> tool);

  // The run of a JSON object with "runId" and "status" as display text; none otherwise.
  // "live" is a boolean (else false), "startedAt" a time. Of "lines", each non-empty object
  // with a display-text "text" gives a line whose "tone" is "work", "done" or "problem"
  // exactly (anything else reads as done); the first maxLines are kept. "answer" is kept as
  // sent (null reads as none); "capId", "continues", "pickedUpBy" and "tool" are display
  // text.
  [[nodiscard]] static std::optional<BuilderRun> read(JSONValueRef value);

  // Whether the run works: `status` is "running".
  [[nodiscard]] bool running() const { return status == "running"; }

  friend bool operator==(const BuilderRun&, const BuilderRun&) = default;
};

VELTO_STORED_FIELDS(BuilderRun, id, status, live, startedAt, lines, answer, capID, continues,
                    pickedUpBy, tool)

// One row of the list of author runs, identified by `id`. A value; equality member by member.
struct BuilderRunSummary {
  // 1 to 40 ASCII letters and digits.
  std::string id;
  // Not empty.
  std::string status;
  bool live = false;
  // What was asked; not empty.
  std::string request;
  std::optional<Date> startedAt;
  std::optional<std::string> lastLine;
  std::optional<std::string> changing;
  // Whether the run started from a template (`template` is a C++ keyword).
  bool isTemplate = false;
  std::optional<std::string> tool;

  // A row from its members. Precondition "a run names itself by letters and digits, how it
  // stands and what was asked" is reported when broken; the row is made all the same.
  [[nodiscard]] static BuilderRunSummary make(std::string id, std::string status, bool live,
                                              std::string request, std::optional<Date> startedAt,
                                              std::optional<std::string> lastLine,
                                              std::optional<std::string> changing,
                                              bool isTemplate, std::optional<std::string> tool);

  // The row of a non-empty JSON object whose "runId" (display text) is 1 to 40 ASCII
  // letters and digits and whose "status" and "request" are display text; none otherwise.
  // "live" and "template" are booleans (else false), "startedAt" a time, and "lastLine",
  // "changing" and "tool" display text.
  [[nodiscard]] static std::optional<BuilderRunSummary> read(JSONValueRef value);

  // Whether the run waits on the person: it is not "running".
  [[nodiscard]] bool waitsOnYou() const { return status != "running"; }

  friend bool operator==(const BuilderRunSummary&, const BuilderRunSummary&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::BuilderLine> {
  std::size_t operator()(const velto::BuilderLine& line) const noexcept {
    return std::hash<std::string>{}(line.text) * 31 + static_cast<std::size_t>(line.tone);
  }
};

#endif  // VELTO_CLIENT_AGENTS_BUILDER_RUN_H_
