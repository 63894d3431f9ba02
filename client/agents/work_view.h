// WorkView: who does the work on one of the person's computers: its coding tools in the
// order the server keeps them, with their tags, usage, models and efforts, the API key
// allowance, automatic connection and what waits for the person; with its lenient reader.
// And WorkChange, one change the person makes to that page.
//
// Not the operations (AgentsAPI::computerWork and the others of agents_api_work.cpp) nor
// the computer's own page (computer_view.h).
#ifndef VELTO_CLIENT_AGENTS_WORK_VIEW_H_
#define VELTO_CLIENT_AGENTS_WORK_VIEW_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// The page of one computer. A value; equality field by field. Texts are trimmed and cut to
// their bound (never refused for length); counts are whole numbers.
struct WorkView {
  // Where a tool stands. The tag the server calls "new" is `fresh` here, as `new` is a
  // C++ keyword.
  enum class Tag { working, ready, fresh, signIn, off, usedUp, needsYou };

  // One model a tool offers.
  struct Model {
    std::string id;     // at most 120 characters
    std::string label;  // at most 120 characters, else the id
    friend bool operator==(const Model&, const Model&) = default;
    friend auto operator<=>(const Model&, const Model&) = default;
  };

  // One coding tool on the computer; identified by `harness`.
  struct Row {
    std::string harness;   // a harness id, at most 40 characters
    std::string name;      // at most 80 characters
    std::string plan = "account";
    std::optional<std::int64_t> rank;  // 1 to 40
    bool on = true;
    Tag tag = Tag::ready;
    std::optional<std::string> usage;  // "usage"."line", at most 300 characters
    std::optional<double> percent;     // "usage"."percent", clamped to 0 to 100
    std::optional<std::string> model;
    std::optional<std::string> effort;
    std::vector<Model> models;          // the first 40 that read, duplicates kept
    std::vector<std::string> efforts;   // the first 12 strings, duplicates kept
    std::optional<std::string> ownModel;
    std::string veltoIn = "auto";  // "auto", "out" or "keep"
    bool byVelto = false;          // "velto" {"byVelto": true, "state": "connected"}
    std::optional<std::string> detail;
    std::optional<Date> backAt;  // only for a used-up tool
    friend bool operator==(const Row&, const Row&) = default;
  };

  // The words shown for a tag.
  [[nodiscard]] static std::string_view words(Tag tag);

  std::string deviceID;  // a UUID, as sent (trimmed), not lower-cased
  std::string computer = "this computer";
  std::string sentence;
  std::string note;
  std::string line;
  std::string summary;  // built from the rows when the server sends none
  std::vector<std::string> connectedNames;
  std::vector<Row> rows;  // the first 40 that read, each harness once (the first kept)
  bool apiKeyAllowed = false;
  std::optional<std::int64_t> capUsd;  // 1 to 10000 US dollars
  bool autoConnect = true;
  std::int64_t connected = 0;
  std::int64_t connectable = 0;
  std::optional<std::string> waiting;  // "waiting"."words"

  // The summary when no ranked tool can work, and when every ranked tool is used up.
  static constexpr std::string_view noTool = "No coding tool can work here";
  static constexpr std::string_view allUsedUp = "Every plan used up";

  // The page of a non-empty object with a "deviceId" that, trimmed and cut to 64
  // characters, is a UUID; none otherwise. A row needs a harness id, a name and an exact
  // tag; other members take their defaults. Never throws.
  [[nodiscard]] static std::optional<WorkView> read(JSONValueRef json);

  friend bool operator==(const WorkView&, const WorkView&) = default;
};

template <>
struct RawValues<WorkView::Tag> {
  using T = WorkView::Tag;
  static constexpr std::array values{RawCase{T::working, "working"},  RawCase{T::ready, "ready"},
                                     RawCase{T::fresh, "new"},        RawCase{T::signIn, "sign_in"},
                                     RawCase{T::off, "off"},          RawCase{T::usedUp, "used_up"},
                                     RawCase{T::needsYou, "needs_you"}};
};

// One change to the work page of a computer. Payloads are sent as given: nothing is
// trimmed or checked.
struct WorkChange {
  // Moves a tool `by` places in the order.
  struct Move {
    std::string harness;
    std::int64_t by = 0;
    friend bool operator==(const Move&, const Move&) = default;
  };
  // Switches a tool on or off for the computer.
  struct Use {
    std::string harness;
    bool on = true;
    friend bool operator==(const Use&, const Use&) = default;
  };
  // The model and reasoning effort a tool uses; none is sent as null.
  struct Thinking {
    std::string harness;
    std::optional<std::string> model;
    std::optional<std::string> effort;
    friend bool operator==(const Thinking&, const Thinking&) = default;
  };
  // Whether work may be paid through an API key, up to a cap in US dollars.
  struct APIKey {
    bool allowed = false;
    std::optional<std::int64_t> capUsd;
    friend bool operator==(const APIKey&, const APIKey&) = default;
  };
  // Whether tools are connected automatically.
  struct AutoConnect {
    bool on = true;
    friend bool operator==(const AutoConnect&, const AutoConnect&) = default;
  };

  std::variant<Move, Use, Thinking, APIKey, AutoConnect> value;

  // The member the change adds to the input beside "deviceId": "move" {"harness", "by"};
  // "tools" [{"harness", "on"}]; "tools" [{"harness", "model", "effort"}]; "apiKey"
  // {"allowed", "capUsd" when held}; "autoConnect".
  [[nodiscard]] std::pair<std::string_view, JSONValue> member() const;

  friend bool operator==(const WorkChange&, const WorkChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_WORK_VIEW_H_
