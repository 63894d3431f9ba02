// ThreadCommunication: the communication record of a reply in a shared conversation (whom
// it is addressed to, how far delivery got, how it was handled, a proposed hand-off, how the
// server admitted it for routing), its reader and the one line of words it shows.
//
// Not for routing or delivering anything: the server decides, this only reports it.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_COMMUNICATION_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_COMMUNICATION_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The communication record of a message. A plain value compared member by member
// (`nameProvenance` by JSON equality); never changes after it is read.
struct ThreadCommunication {
  // How far delivery of the reply got.
  struct Delivery {
    std::string state;  // not empty
    std::optional<Date> savedAt;
    std::optional<Date> includedAt;
    std::optional<Date> readAt;
    std::optional<std::string> publicationHeld;
    std::optional<std::string> waitingReason;
    std::optional<std::string> messageID;
    friend bool operator==(const Delivery&, const Delivery&) = default;
  };
  // What was done with the reply.
  struct Handling {
    std::string action;  // not empty
    std::optional<std::string> note;
    std::optional<Date> at;
    friend bool operator==(const Handling&, const Handling&) = default;
  };
  // A proposed hand-off; `state` is "proposed" when read from the server.
  struct Handoff {
    std::string state;
    std::string label;  // not empty
    friend bool operator==(const Handoff&, const Handoff&) = default;
  };
  // The server's routing admission of the reply.
  struct Routing {
    std::string state;   // "native", "input", "held", "available" or "velto"
    std::string reason;  // 1 to 80 characters
    std::optional<Date> observedAt;
    friend bool operator==(const Routing&, const Routing&) = default;
  };

  std::string replyLabel;    // how the reply target is named, 1 to 320 characters
  std::string replyKind;     // "session" or "standing_agent"
  std::string replyOwnerID;  // the target owner's id, a lower-case UUID
  std::optional<std::string> originMessageID;
  std::optional<std::string> unavailable;  // why the destination is unavailable
  std::optional<Delivery> delivery;
  std::optional<Handling> handling;
  std::optional<Handoff> handoff;
  std::optional<Routing> routing;
  std::optional<std::string> workReference;  // a UUID, in the case it was sent
  bool routingStopped = false;
  std::optional<JSONValue> nameProvenance;  // exactly as sent

  // The schema a "communication" member must name.
  static constexpr std::string_view schema = "velto-communication/v1";
  // The schema a "routing" member must name.
  static constexpr std::string_view routingSchema = "velto-shared-reply-admission/v1";

  // A message's "communication" member (camelCase keys only). None unless it is a non-empty
  // object with "schema" and "audience" exactly "velto-communication/v1" and "conversation",
  // a "replyTarget" whose "kind" is exactly "session" or "standing_agent", whose "label" text
  // has at most 320 characters and whose "ownerId" text is a UUID. The optional parts
  // (routing, delivery, handling, hand-off, work reference) are dropped one by one when they
  // break their own rules. Never throws.
  [[nodiscard]] static std::optional<ThreadCommunication> read(JSONValueRef json);

  // The one line of words for the record, or none: routing stopped, then the routing's
  // state and reason, then the unavailable code, in a fixed order of rules.
  [[nodiscard]] std::optional<std::string> replyNote() const;

  friend bool operator==(const ThreadCommunication&, const ThreadCommunication&) = default;
};

VELTO_STORED_FIELDS(ThreadCommunication::Delivery, state, savedAt, includedAt, readAt,
                    publicationHeld, waitingReason, messageID)
VELTO_STORED_FIELDS(ThreadCommunication::Handling, action, note, at)
VELTO_STORED_FIELDS(ThreadCommunication::Handoff, state, label)
VELTO_STORED_FIELDS(ThreadCommunication::Routing, state, reason, observedAt)
VELTO_STORED_FIELDS(ThreadCommunication, replyLabel, replyKind, replyOwnerID, originMessageID,
                    unavailable, delivery, handling, handoff, routing, workReference,
                    routingStopped, nameProvenance)

// The generated form, except that a "nameProvenance" stored as JSON null comes back as a
// null provenance rather than as none, so that every record read from the server survives
// a round trip.
template <>
struct StoredCoding<ThreadCommunication> {
  static JSONValue encode(const ThreadCommunication& record);
  static ThreadCommunication decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_COMMUNICATION_H_
