// TemplateConversation: one answer of the conversation that turns a library template into a
// cap of the person's own (velto_cap_template), read leniently into one complete picture:
// the template, the keys it needs with the person's keys to choose among and the ways to
// connect new ones, the questions answered and the one now asked, the summary, and at the end
// a draft version or a hand-off.
//
// Not the acts that go on with the conversation, nor the call itself (template_act.h).
#ifndef VELTO_CLIENT_CAPS_TEMPLATE_CONVERSATION_H_
#define VELTO_CLIENT_CAPS_TEMPLATE_CONVERSATION_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// One answer of the template conversation. A value; equality as operator== below. The client
// keeps nothing between answers: each is read into a new record.
struct TemplateConversation {
  // The most elements read from any one list of the answer; later ones are never read.
  static constexpr std::int64_t maxItemsRead = 500;

  // The template being turned into a cap. Equality member by member.
  struct Template {
    std::string id;
    std::string title;
    std::optional<std::string> pitch;
    std::optional<std::string> category;
    // The template's number of questions; 0 or more.
    std::int64_t questions = 0;
    // A page that shows the template; only a link the host may open (CapLink).
    std::optional<std::string> previewURL;

    friend bool operator==(const Template&, const Template&) = default;
  };

  // One of the person's keys that could serve a need. Equality member by member.
  struct KeyOption {
    // The key's id; the act that chooses it carries it.
    std::string id;
    // How the option reads.
    std::string words;
    std::optional<std::string> service;

    // The option of a non-empty object whose "id" and "words" read as display text.
    [[nodiscard]] static std::optional<KeyOption> read(JSONValueRef json);

    friend bool operator==(const KeyOption&, const KeyOption&) = default;
  };

  // One way to connect a new key for a need. Equality member by member.
  struct ConnectWay {
    std::string service;
    // The kind of connection.
    std::string kind;
    // The words of the way.
    std::string label;
    std::optional<std::string> keyID;
    std::optional<std::string> account;
    std::vector<std::string> extras;
    // "serviceId", else the same text as `service`.
    std::string serviceID;

    // The way of a non-empty object whose "service", "kind" and "label" read as display
    // text; none for anything else.
    [[nodiscard]] static std::optional<ConnectWay> read(JSONValueRef json);

    friend bool operator==(const ConnectWay&, const ConnectWay&) = default;
  };

  // One key the cap needs, and where it stands. Equality member by member; identified by
  // `id`.
  struct Need {
    // Where a need stands: a key is set, one of the options is to be picked, or a key is to
    // be connected. Raw values "ready", "choose", "connect", matched exactly.
    enum class State { ready, choose, connect };

    // The need's id; the acts on a need carry it.
    std::string id;
    // What the need is called; the id when the answer names it not.
    std::string label;
    State state = State::ready;
    // Words for the key now in use (`using` is a C++ keyword).
    std::optional<std::string> inUse;
    // How many keys there are to choose among; 0 or more.
    std::int64_t choices = 0;
    std::optional<std::string> ask;
    std::optional<std::string> hint;
    std::vector<KeyOption> options;
    std::vector<ConnectWay> connect;

    // The need of one element of an answer's "keys": a non-empty object whose "need" reads
    // as display text and whose "state", trimmed, is one of the raw values; none for
    // anything else. Options and ways that do not read are left out one by one.
    [[nodiscard]] static std::optional<Need> read(JSONValueRef json);

    friend bool operator==(const Need&, const Need&) = default;
  };

  // An answer that can be tapped. Equality member by member.
  struct Tap {
    std::string label;
    // As the answer gave it; may be empty.
    std::string value;

    friend bool operator==(const Tap&, const Tap&) = default;
  };

  // The days-and-hours choice of a question. Equality member by member.
  struct DaysHours {
    std::vector<std::string> days;
    std::string from = "09:00";
    std::string to = "17:00";
    std::string zone = "UTC";
    bool chosen = false;

    friend bool operator==(const DaysHours&, const DaysHours&) = default;
  };

  // The question now put to the person. Equality member by member; identified by `id`.
  struct Question {
    std::string id;
    // The question.
    std::string ask;
    std::optional<std::string> hint;
    // "text" unless the answer says otherwise.
    std::string type = "text";
    // The question's place and the number of questions; each 1 or more.
    std::int64_t number = 1;
    std::int64_t of = 1;
    std::optional<std::string> usually;
    std::vector<Tap> taps;
    std::string placeholder = "Or type your answer";
    std::optional<DaysHours> daysHours;
    std::optional<std::string> back;

    friend bool operator==(const Question&, const Question&) = default;
  };

  // A question answered. Equality member by member; identified by `question`.
  struct Said {
    // Names the question answered.
    std::string question;
    // The question as asked.
    std::string ask;
    // The answer as given; may be empty.
    std::string words;

    [[nodiscard]] const std::string& id() const& { return question; }
    const std::string& id() const&& = delete;  // would dangle

    friend bool operator==(const Said&, const Said&) = default;
  };

  // Words heard for a question. Equality member by member.
  struct Heard {
    std::string question;
    std::string words;

    friend bool operator==(const Heard&, const Heard&) = default;
  };

  // One key in the summary. Equality member by member.
  struct SummaryKey {
    std::string label;
    std::string words;

    friend bool operator==(const SummaryKey&, const SummaryKey&) = default;
  };

  // A provider the draft is allowed to use, and its words. Equality member by member.
  struct Allow {
    std::string service;
    std::vector<std::string> extras;
    std::string label;

    // Stores the three values unchanged. Precondition "a provider and words" (`service` and
    // `label` not empty) is reported when broken.
    Allow(std::string service, std::vector<std::string> extras, std::string label);

    friend bool operator==(const Allow&, const Allow&) = default;
  };

  // The draft cap version the conversation produced. Equality member by member.
  struct Done {
    std::string versionID;
    std::string title;
    std::optional<std::string> summary;
    // What the cap does.
    std::vector<std::string> does;
    std::vector<std::string> limits;
    std::optional<std::string> missing;
    std::vector<Allow> allow;
    // "never" unless the answer says otherwise.
    std::string askBefore;
    std::vector<std::string> problems;
    bool adapted = false;
    std::optional<std::string> changes;
    std::optional<std::string> uses;

    // Stores the twelve values unchanged. Precondition "a draft by its version, with a
    // title" (`versionID` and `title` not empty) is reported when broken.
    Done(std::string versionID, std::string title, std::optional<std::string> summary,
         std::vector<std::string> does, std::vector<std::string> limits,
         std::optional<std::string> missing, std::vector<Allow> allow, std::string askBefore,
         std::vector<std::string> problems, bool adapted, std::optional<std::string> changes,
         std::optional<std::string> uses);

    friend bool operator==(const Done&, const Done&) = default;
  };

  // The hand-off of the conversation. Equality member by member.
  struct Handoff {
    // As the answer gave them, untrimmed; at least one character.
    std::string words;
    // May be empty.
    std::string said;
    std::optional<std::string> keyService;

    friend bool operator==(const Handoff&, const Handoff&) = default;
  };

  // The conversation's id, which a later call names it by; none when the answer gives none.
  std::optional<std::string> id;
  // The template (`template` is a C++ keyword).
  Template template_;
  // May be empty.
  std::string intro;
  bool model = false;
  std::vector<Need> needs;
  std::vector<Said> answered;
  std::optional<Question> current;
  std::optional<std::string> problem;
  std::optional<Heard> heard;
  // The whole answer object, unchanged (the cap writer's memory readers read it).
  JSONValue writerAnswer;
  std::optional<std::string> named;
  std::vector<SummaryKey> summaryKeys;
  std::vector<Said> summaryAnswers;
  // The number the summary gives as left; 0 or more.
  std::int64_t left = 0;
  std::optional<Done> done;
  std::optional<Handoff> handoff;
  // The answer's preview page; only a link the host may open (CapLink).
  std::optional<std::string> previewURL;

  // Whether every need has a key; true when there are no needs.
  [[nodiscard]] bool keysReady() const;

  // The conversation of one answer; none when the answer is not a non-empty object with a
  // "template" whose "id" and "title" read as display text. Everything else is read
  // leniently: a member of the wrong kind takes its field's default, a list element that
  // does not read is left out. A current question while a need still lacks its key breaks
  // the postcondition "a question only once every need has a key", which is reported; the
  // conversation is returned all the same.
  [[nodiscard]] static std::optional<TemplateConversation> read(const JSONValue& answer);

  // Equal when the id, template, needs, answered, current question, problem, heard, named,
  // left, done, hand-off, summary answers and summary keys are equal, and so are the
  // members "remembered" and "usedFacts" of the two answers (missing on both sides counts
  // as equal). The intro, the model flag, the preview link and every other member of the
  // answer take no part.
  friend bool operator==(const TemplateConversation& a, const TemplateConversation& b);
};

template <>
struct RawValues<TemplateConversation::Need::State> {
  using T = TemplateConversation::Need::State;
  static constexpr std::array values{RawCase{T::ready, "ready"}, RawCase{T::choose, "choose"},
                                     RawCase{T::connect, "connect"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_TEMPLATE_CONVERSATION_H_
