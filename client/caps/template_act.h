// The steps of the conversation that turns a library template into a cap: what a step names
// (`TemplateRef`, the template to begin on or the conversation to go on with) and the one act
// of the person it carries (`TemplateAct`), with the members an act sends.
//
// Not the answer of a step (template_conversation.h); the step itself is
// CapsAPI::templateConversation (caps_api.h).
#ifndef VELTO_CLIENT_CAPS_TEMPLATE_ACT_H_
#define VELTO_CLIENT_CAPS_TEMPLATE_ACT_H_

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// What a step of the template conversation names. A value; equal when the same case with
// equal ids. Made with onTemplate(id) or onConversation(id).
struct TemplateRef {
  // A template's id (TemplateCard::id): begins a conversation on it.
  struct Template {
    std::string id;
    friend bool operator==(const Template&, const Template&) = default;
  };
  // A conversation's id (TemplateConversation::id): goes on with it.
  struct Conversation {
    std::string id;
    friend bool operator==(const Conversation&, const Conversation&) = default;
  };

  std::variant<Template, Conversation> ref;

  [[nodiscard]] static TemplateRef onTemplate(std::string id) { return {Template{std::move(id)}}; }
  [[nodiscard]] static TemplateRef onConversation(std::string id) {
    return {Conversation{std::move(id)}};
  }

  friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

// One act of the person in the template conversation. A value; equal when the same case with
// equal payloads. Made with the named makers below (TemplateAct::tap("when", "morning"), ...).
struct TemplateAct {
  // The most characters sent of typed words, of a key described in words, and of words beyond
  // the questions; longer texts are cut to their first characters.
  static constexpr std::size_t maxWords = 500;
  static constexpr std::size_t maxKeyWords = 500;
  static constexpr std::size_t maxBeyond = 2000;

  // Answers `question` with the value of a tapped answer (TemplateConversation::Tap::value).
  struct Tap {
    std::string question;
    std::string value;
    friend bool operator==(const Tap&, const Tap&) = default;
  };
  // Answers `question` with typed words.
  struct Words {
    std::string question;
    std::string text;
    friend bool operator==(const Words&, const Words&) = default;
  };
  // Answers a days-and-hours question.
  struct Hours {
    std::string question;
    std::vector<std::string> days;
    std::string from;
    std::string to;
    std::string zone;
    friend bool operator==(const Hours&, const Hours&) = default;
  };
  // Asks to edit the answer to `question`.
  struct Edit {
    std::string question;
    friend bool operator==(const Edit&, const Edit&) = default;
  };
  // Chooses the person's key `keyID` for `need`.
  struct Key {
    std::string need;
    std::string keyID;
    friend bool operator==(const Key&, const Key&) = default;
  };
  // Asks to choose the key for `need` again.
  struct Rechoose {
    std::string need;
    friend bool operator==(const Rechoose&, const Rechoose&) = default;
  };
  // Describes in words the key `need` should use.
  struct KeyWords {
    std::string need;
    std::string text;
    friend bool operator==(const KeyWords&, const KeyWords&) = default;
  };
  // Words beyond the questions asked.
  struct Beyond {
    std::string text;
    friend bool operator==(const Beyond&, const Beyond&) = default;
  };
  // Steps back.
  struct Back {
    friend bool operator==(const Back&, const Back&) = default;
  };

  std::variant<Tap, Words, Hours, Edit, Key, Rechoose, KeyWords, Beyond, Back> act;

  [[nodiscard]] static TemplateAct tap(std::string question, std::string value) {
    return {Tap{std::move(question), std::move(value)}};
  }
  [[nodiscard]] static TemplateAct words(std::string question, std::string text) {
    return {Words{std::move(question), std::move(text)}};
  }
  // An hours answer, by name: TemplateAct::hours({.question = "open", .days = {"mon"},
  // .from = "08:00", .to = "18:30", .zone = "Europe/Paris"}).
  [[nodiscard]] static TemplateAct hours(Hours hours) { return {std::move(hours)}; }
  [[nodiscard]] static TemplateAct edit(std::string question) {
    return {Edit{std::move(question)}};
  }
  [[nodiscard]] static TemplateAct key(std::string need, std::string keyID) {
    return {Key{std::move(need), std::move(keyID)}};
  }
  [[nodiscard]] static TemplateAct rechoose(std::string need) {
    return {Rechoose{std::move(need)}};
  }
  [[nodiscard]] static TemplateAct keyWords(std::string need, std::string text) {
    return {KeyWords{std::move(need), std::move(text)}};
  }
  [[nodiscard]] static TemplateAct beyond(std::string text) { return {Beyond{std::move(text)}}; }
  [[nodiscard]] static TemplateAct back() { return {Back{}}; }

  // The members this act adds to a step's input: "action" ("answer", "edit", "key",
  // "rechoose", "keywords", "beyond" or "back") and the act's payload as JSON strings ("day",
  // the days in order, an array), texts sent as given but for the cut of free words. An
  // answer (tap, words, hours) also carries "deviceZone", the device's time zone id as it is
  // when the members are made.
  [[nodiscard]] JSONValue::Object members() const;

  friend bool operator==(const TemplateAct&, const TemplateAct&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_TEMPLATE_ACT_H_
