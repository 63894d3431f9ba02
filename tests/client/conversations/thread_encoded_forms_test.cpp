// The encoded forms of the thread values, across records: which keys each requires, how the
// enumerations are written, and the exact error each broken form decodes to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/conversations/chat_attachment.h"
#include "client/conversations/chat_group_status.h"
#include "client/conversations/chat_recipient.h"
#include "client/conversations/conversation_row.h"
#include "client/conversations/thread_access.h"
#include "client/conversations/thread_ask_owner.h"
#include "client/conversations/thread_human_receipt.h"
#include "client/conversations/thread_image.h"
#include "client/conversations/thread_message.h"
#include "client/conversations/thread_replier.h"
#include "client/conversations/thread_reply_preview.h"
#include "client/conversations/thread_voice_transcript.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

using Kind = DecodingError::Kind;

// A message that carries only its required members, as stored.
JSONValue storedMessage() {
  // The cases below erase authorGuest, photos, reactions and evidence from this message one at a
  // time. None of them is set here, so they come from the defaults of Parts, and a message encoded
  // from defaults has to write them all for it to decode again.
  ThreadMessage::Parts parts;
  parts.id = "m1";
  parts.role = ThreadMessage::Role::shared;
  return StoredForm::encode(ThreadMessage::make(parts));
}

// `base` with `key` removed, or set to `value` when one is given, as JSON text.
std::string edited(JSONValue base, std::string_view key, std::optional<JSONValue> value = {}) {
  // An absent optional means removal, while a JSONValue() passed in is a present value and stores
  // a null. The two decode to different errors: a removed key gives keyNotFound, a null text gives
  // valueNotFound.
  if (value) {
    // The edit goes into the by-value parameter. Many cases start from the same stored message, so
    // a change that reached it would leak into the cases built after it.
    base.object()->insertOrAssign(key, std::move(*value));
  } else {
    base.object()->erase(key);
  }
  return base.encoded();
}

// Wraps the decode in a closure instead of running it, because the case table is built outside the
// try block and a throw there would end the test before any case was checked.
template <typename T>
std::function<void()> decoding(std::string json) {
  // The closure owns the text, since the strings passed in are temporaries that are gone by the
  // time the loop calls it. The decoded value is dropped because only the throw matters.
  return [json = std::move(json)] { (void)StoredForm::decodeJSON<T>(json); };
}

// Each broken form must throw a DecodingError with the expected kind, last path key and
// description. A missing key is reported against the object that lacks it and named only in the
// description: {"words":{}} ends its path at "words" and says that "_0" is missing. A value that
// is wrong in itself puts its own key last, as seq does when it holds "4".
TEST(ThreadEncodedForms, DecodingErrors) {
  const JSONValue message = storedMessage();
  // Used as data wherever the photo or memo should fail for another reason, such as its media type
  // or its length of 0 ms.
  const std::string png = "iVBORw0KGgo=";  // eight bytes
  struct Case {
    const char* name;
    std::function<void()> decode;
    Kind kind;
    // An empty string also switches the path check off in the loop, which the contribution case
    // uses too, though its missing key lies inside an element of an array.
    const char* lastKey;  // "" for the top level
    // Left empty where the wording is not pinned, as for the receipt read "yesterday"; the loop
    // then checks just the kind and the path.
    std::string description;
  };
  // Rules that span several fields report one fixed key. An attachment blames "data" even when
  // durationMs is 0 or the type is a gif, and a recipient blames "value" even when its label is
  // the empty one. A missing key in the same records is still a plain keyNotFound, so presence is
  // settled apart from those rules.
  const Case cases[] = {
      {"a message without authorGuest", decoding<ThreadMessage>(edited(message, "authorGuest")),
       Kind::keyNotFound, "", R"(No value associated with key "authorGuest".)"},
      {"a message without photos", decoding<ThreadMessage>(edited(message, "photos")),
       Kind::keyNotFound, "", R"(No value associated with key "photos".)"},
      {"a message without reactions", decoding<ThreadMessage>(edited(message, "reactions")),
       Kind::keyNotFound, "", R"(No value associated with key "reactions".)"},
      {"a message without evidence", decoding<ThreadMessage>(edited(message, "evidence")),
       Kind::keyNotFound, "", R"(No value associated with key "evidence".)"},
      {"a message whose text is null", decoding<ThreadMessage>(edited(message, "text", JSONValue())),
       Kind::valueNotFound, "text", "Expected a value but found null instead."},
      {"a message whose role is user",
       decoding<ThreadMessage>(edited(message, "role", JSONValue("user"))), Kind::dataCorrupted,
       "role", "Cannot initialize from invalid String value user"},
      {"a message whose seq is text",
       decoding<ThreadMessage>(edited(message, "seq", JSONValue("4"))), Kind::typeMismatch, "seq",
       "Expected to decode a number but found a string instead."},
      {"a row of another kind",
       decoding<ConversationRow>(
           R"({"id":"c","kind":"group","title":"t","unread":0,"markedUnread":false,"waiting":0,)"
           R"("ended":false,"isDefault":false,"history":[]})"),
       Kind::dataCorrupted, "kind", "Cannot initialize from invalid String value group"},
      {"a row without history",
       decoding<ConversationRow>(
           R"({"id":"c","kind":"own","title":"t","unread":0,"markedUnread":false,"waiting":0,)"
           R"("ended":false,"isDefault":false})"),
       Kind::keyNotFound, "", R"(No value associated with key "history".)"},
      {"a transcript of no case", decoding<ThreadVoiceTranscript>("{}"), Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"a transcript of two cases",
       decoding<ThreadVoiceTranscript>(R"({"words":{"_0":"hi"},"skipped":{}})"),
       Kind::typeMismatch, "", "Invalid number of keys found, expected one."},
      {"a transcript without its words", decoding<ThreadVoiceTranscript>(R"({"words":{}})"),
       Kind::keyNotFound, "words", R"(No value associated with key "_0".)"},
      {"a reply preview of no case", decoding<ThreadReplyPreview>(R"({"other":{}})"),
       Kind::typeMismatch, "", "Invalid number of keys found, expected one."},
      {"a shown preview without text", decoding<ThreadReplyPreview>(R"({"shown":{"author":"A"}})"),
       Kind::keyNotFound, "shown", R"(No value associated with key "text".)"},
      {"a voice memo of 0 ms",
       decoding<ChatAttachment>(R"({"mediaType":"audio/mp4","data":")" + png + R"(","durationMs":0})"),
       Kind::dataCorrupted, "data", "invalid or oversized saved media"},
      {"a photo that is a gif",
       decoding<ChatAttachment>(R"({"mediaType":"image/gif","data":")" + png + R"("})"),
       Kind::dataCorrupted, "data", "invalid or oversized saved media"},
      {"a photo of no bytes", decoding<ChatAttachment>(R"({"mediaType":"image/png","data":""})"),
       Kind::dataCorrupted, "data", "invalid or oversized saved media"},
      {"a photo whose base64 has a space",
       decoding<ChatAttachment>(R"({"mediaType":"image/png","data":"iVBO Rw0KGgo="})"),
       Kind::dataCorrupted, "data", "invalid or oversized saved media"},
      {"an attachment without data", decoding<ChatAttachment>(R"({"mediaType":"image/png"})"),
       Kind::keyNotFound, "", R"(No value associated with key "data".)"},
      {"a recipient of 201 characters",
       decoding<ChatRecipient>(R"({"value":")" + std::string(201, 'v') + R"(","label":"L"})"),
       Kind::dataCorrupted, "value", "a recipient has a value and a label"},
      {"a recipient with an empty label", decoding<ChatRecipient>(R"({"value":"@a","label":""})"),
       Kind::dataCorrupted, "value", "a recipient has a value and a label"},
      {"a recipient without a label", decoding<ChatRecipient>(R"({"value":"@a"})"),
       Kind::keyNotFound, "", R"(No value associated with key "label".)"},
      {"a receipt without its person", decoding<ThreadHumanReceipt>(R"({"readAt":null})"),
       Kind::keyNotFound, "", R"(No value associated with key "userID".)"},
      {"a receipt with a time that is no time",
       decoding<ThreadHumanReceipt>(R"({"userID":"u","readAt":"yesterday"})"), Kind::dataCorrupted,
       "readAt", ""},
      {"a group status whose version is text",
       decoding<ChatGroupStatus>(
           R"({"lead":"a","version":"1","coverage":"complete","contributions":[]})"),
       Kind::typeMismatch, "version", "Expected to decode a number but found a string instead."},
      {"a group status without contributions",
       decoding<ChatGroupStatus>(R"({"lead":"a","version":1,"coverage":"complete"})"),
       Kind::keyNotFound, "", R"(No value associated with key "contributions".)"},
      {"a contribution without its state",
       decoding<ChatGroupStatus>(R"({"lead":"a","version":1,"coverage":"complete",)"
                                 R"("contributions":[{"id":"x","name":"n"}]})"),
       Kind::keyNotFound, "", R"(No value associated with key "state".)"},
      {"an ask-owner offer without words",
       decoding<ThreadAskOwner>(R"({"ownerID":"o","firstName":"Ann"})"), Kind::keyNotFound, "",
       R"(No value associated with key "words".)"},
      {"an access line without words", decoding<ThreadAccess>(R"({"state":"waiting"})"),
       Kind::keyNotFound, "", R"(No value associated with key "words".)"},
      {"an image whose data is a number",
       decoding<ThreadImage>(R"({"mediaType":"image/png","data":7})"), Kind::typeMismatch, "data",
       "Expected to decode a string but found a number instead."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.decode();
      // Reached only when nothing was thrown. ADD_FAILURE does not return, so the remaining cases
      // still run.
      ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      // Tests the first character, which is the terminator for an empty string.
      if (*c.lastKey != '\0') {
        // back() on an empty path would be undefined, so this has to be an ASSERT. It leaves the
        // whole test, and the cases after the failing one are then not run.
        ASSERT_FALSE(error.codingPath().empty());
        EXPECT_EQ(error.codingPath().back().key, c.lastKey);
      }
      if (!c.description.empty()) {
        EXPECT_EQ(error.debugDescription(), c.description);
      }
    }
  }
}

// A case that carries values is written as an object with one key, the name of the case. Inside it
// a lone unnamed value goes under "_0", named values go under their names, and a case without
// values holds an empty object. Enumerations that are plain text, such as the role and the kind,
// are written as a bare string.
TEST(ThreadEncodedForms, EnumerationsAreWrittenAsOneCaseOrTheirText) {
  struct Case {
    const char* name;
    JSONValue encoded;
    const char* json;
  };
  const Case cases[] = {
      {"transcript words", StoredForm::encode(ThreadVoiceTranscript::words("hi")),
       R"({"words":{"_0":"hi"}})"},
      {"skipped transcript", StoredForm::encode(ThreadVoiceTranscript::skipped()),
       R"({"skipped":{}})"},
      {"shown preview", StoredForm::encode(ThreadReplyPreview::shown("Ann", "hi")),
       R"({"shown":{"author":"Ann","text":"hi"}})"},
      {"unavailable preview", StoredForm::encode(ThreadReplyPreview::unavailable()),
       R"({"unavailable":{}})"},
      {"role", StoredForm::encode(ThreadMessage::Role::assistant), R"("assistant")"},
      {"kind", StoredForm::encode(ConversationKind::space), R"("space")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This compares text, not parsed values, so the order of keys and the absence of spaces count
    // as well.
    EXPECT_EQ(c.encoded.encoded(), c.json);
  }
}

// The accepting side of the error table: inputs that look incomplete or odd but must decode, and
// what they turn into.
TEST(ThreadEncodedForms, WhatDecodesAsItStands) {
  // Absent optional fields leave no key, and come back absent.
  const JSONValue message = storedMessage();
  EXPECT_FALSE(message["saidBy"]);
  EXPECT_FALSE(message["groupStatus"]);
  const auto decoded = StoredForm::decode<ThreadMessage>(message);
  EXPECT_EQ(decoded.saidBy, std::nullopt);
  EXPECT_EQ(decoded.groupStatus, std::nullopt);

  // The rule of one key counts only names that are cases. Here "note" is passed over and "skipped"
  // is the one found, whereas {"other":{}} above counts as none and words with skipped counts as
  // two.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadVoiceTranscript>(R"({"skipped":{},"note":1})"),
            ThreadVoiceTranscript::skipped());
  EXPECT_EQ(StoredForm::decodeJSON<ThreadVoiceTranscript>(R"({"words":{"_0":"hi"}})"),
            ThreadVoiceTranscript::words("hi"));
  EXPECT_EQ(StoredForm::decodeJSON<ThreadReplyPreview>(R"({"unavailable":{}})"),
            ThreadReplyPreview::unavailable());
  // An empty detail becomes an absent one, while an empty label in the same record is refused.
  EXPECT_EQ(StoredForm::decodeJSON<ChatRecipient>(R"({"value":"@a","label":"A","detail":""})").detail,
            std::nullopt);
  // Records without rules of their own take their values unchecked.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadImage>(R"({"mediaType":"","data":""})"),
            (ThreadImage{"", ""}));
  // An empty firstName is accepted, since this record only asks that its keys be present.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadAskOwner>(R"({"ownerID":"o","firstName":"","words":"w"})")
                .ownerID,
            "o");

  // A stored file needs no data, and its other keys are not read.
  const ChatStoredFile file{"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                            "3f2504e0-4f89-41d3-9a0c-0305e82c3302",
                            "notes.pdf",
                            "application/pdf",
                            12,
                            std::string(64, 'a'),
                            "0000000000001000:3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                            std::string(64, 'b')};
  // Without a file, a gif or a duration of 0 is refused in the table above. With one, neither
  // matters, and the missing data key is no error either.
  const auto attachment = StoredForm::decodeJSON<ChatAttachment>(
      R"({"mediaType":"image/gif","durationMs":0,"file":)" + StoredForm::encodeJSON(file) + "}");
  EXPECT_EQ(attachment, ChatAttachment::make(file));
  // The type comes from the file, not from the "image/gif" written beside it.
  EXPECT_EQ(attachment.mediaType, "application/pdf");
  EXPECT_EQ(attachment.data, "");
}

}  // namespace
}  // namespace velto
