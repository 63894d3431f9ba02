// The rows of the caps area: caps, their checks, templates, publishing, changes, shares, the
// cap writer, granted caps, the cap writer's memory and built-in keys.
#include "client/caps/builtin_keys_api.h"
#include "client/caps/cap_writer_memory_api.h"
#include "client/caps/caps_api.h"
#include "client/caps/shared_api.h"
#include "client/directory/directory.h"
#include "client/core/json_value.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

namespace {

// The cap id the rows below pass, those of SharedAPI included; only guestPage takes kCapULID
// instead.
constexpr const char* kCap = "cap-1";
// A cap named by a ULID.
constexpr const char* kCapULID = "01HZX3K4M5N6P7Q8R9S0T1V2W3";
// change, useChange and discardChange take the version first and the cap second, while tryOut
// takes the cap first. Both constants have the same type, so swapped arguments would still
// compile.
constexpr const char* kVersion = "version-1";

// Checks the list itself, then the two lists and the preview link inside each card. The gallery
// and madeWith rows share it, so a new list or link on TemplateCard needs a check only here.
void checkCards(const std::vector<TemplateCard>& cards) {
  keepsBound(cards);
  for (const TemplateCard& card : cards) {
    keepsBound(card.keys);
    keepsBound(card.needs);
    opensOnly(card.previewURL);
  }
}

// A conversation carries two preview links, one on its template and one of its own, and both are
// checked because one may be fine while the other is not.
void checkConversation(const TemplateConversation& conversation) {
  keepsBound(conversation.needs);
  keepsBound(conversation.answered);
  keepsBound(conversation.summaryKeys);
  keepsBound(conversation.summaryAnswers);
  opensOnly(conversation.template_.previewURL);
  opensOnly(conversation.previewURL);
}

}  // namespace

// Each row pairs a name with a lambda that captures nothing and gets the API as its argument. A
// row lets exceptions out to its caller, such as runRow, so when an operation throws, the checks
// after it in that row are skipped.
std::vector<Operation> capsOperations() {
  return {
      {"CapsAPI::directory", [](const VeltoAPI& api) { static_cast<void>(api.caps().directory()); }},
      {"CapsAPI::list",
       [](const VeltoAPI& api) {
         // The result is kept in a local so that one call serves all three checks.
         const CapList list = api.caps().list();
         keepsBound(list.caps);
         // proxies and approvals may be absent, so each is tested before it is dereferenced; an
         // absent list is no failure.
         if (list.proxies) keepsBound(*list.proxies);
         if (list.approvals) keepsBound(*list.approvals);
       }},
      {"CapsAPI::held",
       [](const VeltoAPI& api) {
         // The size check and the link loop must see the same answer; a second call to held()
         // would run the operation again.
         const std::vector<HeldCap> held = api.caps().held();
         keepsBound(held);
         for (const HeldCap& cap : held) opensOnly(cap.url);
       }},
      {"CapsAPI::callable", [](const VeltoAPI& api) { keepsBound(api.caps().callable()); }},
      {"CapsAPI::publicCaps",
       [](const VeltoAPI& api) {
         // As with held, one result feeds both the size check and the check of each address.
         const std::vector<PublicCapAddress> addresses = api.caps().publicCaps();
         keepsBound(addresses);
         for (const PublicCapAddress& address : addresses) opensOnly(address.url);
       }},
      {"CapsAPI::handOver",
       [](const VeltoAPI& api) { opensOnly(api.caps().handOver(kCap).cap.url); }},
      {"CapsAPI::uses", [](const VeltoAPI& api) { keepsBound(api.caps().uses(kCap, 50), 50); }},
      {"CapsAPI::revoke", [](const VeltoAPI& api) { static_cast<void>(api.caps().revoke(kCap)); }},
      {"CapsAPI::unpublish", [](const VeltoAPI& api) { static_cast<void>(api.caps().unpublish(kCap)); }},
      {"CapsAPI::favorite", [](const VeltoAPI& api) { static_cast<void>(api.caps().favorite(kCap, true)); }},
      {"CapsAPI::removeHeld", [](const VeltoAPI& api) { static_cast<void>(api.caps().removeHeld("held-1")); }},
      {"CapsAPI::addHeld",
       [](const VeltoAPI& api) { opensOnly(api.caps().addHeld("https://core.example.com/c/1", "Calendar").url); }},
      {"CapsAPI::ask",
       [](const VeltoAPI& api) {
         // Both questions go out in one call. The answers are checked within the same expression,
         // while the result they belong to is still alive.
         keepsBound(api.caps().ask(kCap, {"What is on today?", "And tomorrow?"}, std::string("guest-1")).answers);
       }},
      {"CapsAPI::fine",
       [](const VeltoAPI& api) { static_cast<void>(api.caps().fine(kCap, "2024-05-01T10:00:00Z", 1)); }},
      {"CapsAPI::guestPage", [](const VeltoAPI& api) { static_cast<void>(api.caps().guestPage(kCapULID)); }},
      {"CapsAPI::gallery",
       [](const VeltoAPI& api) {
         // All three filters are set together, so the row covers a request with every one of these
         // fields filled rather than the defaults.
         const TemplateGallery gallery = api.caps().gallery({.query = std::string("calendar"),
                                                             .category = std::string("work"),
                                                             .all = true});
         keepsBound(gallery.categories);
         // The ready and connect lists hold the same kind of card and get the same checks.
         checkCards(gallery.ready);
         checkCards(gallery.connect);
       }},
      {"CapsAPI::madeWith",
       [](const VeltoAPI& api) {
         // The offers are a list apart from the cards, with links of their own in openURL, so
         // checkCards does not cover them.
         const TemplateMadeWith made = api.caps().madeWith("key-1");
         checkCards(made.cards);
         keepsBound(made.offers);
         for (const TemplateOffer& offer : made.offers) opensOnly(offer.openURL);
       }},
      {"CapsAPI::templateConversation",
       [](const VeltoAPI& api) {
         // The row covers one form of the call: an act made of words, on a conversation named by
         // its id. Other kinds of TemplateRef or TemplateAct would need rows of their own.
         checkConversation(api.caps().templateConversation(TemplateRef::onConversation("conversation-1"),
                                                           TemplateAct::words("when", "Mornings")));
       }},
      {"CapsAPI::publish",
       [](const VeltoAPI& api) {
         const CapPublishRequest request(kCap, "calendar", "ada", std::string("ada-calendar"), true, {"calendar"});
         const CapPublished published = api.caps().publish(request);
         // The result is a variant and only its Published alternative is looked at here. For
         // another alternative get_if gives null and the row ends without a link check, which is a
         // valid outcome.
         if (const auto* done = std::get_if<CapPublished::Published>(&published.value)) opensOnly(done->url);
       }},
      {"CapsAPI::undoPublish", [](const VeltoAPI& api) { api.caps().undoPublish(kCap); }},
      {"CapsAPI::suggestions", [](const VeltoAPI& api) { keepsBound(api.caps().suggestions(std::string(kCap))); }},
      {"CapsAPI::dismiss", [](const VeltoAPI& api) { static_cast<void>(api.caps().dismiss("suggestion-1")); }},
      {"CapsAPI::update", [](const VeltoAPI& api) { static_cast<void>(api.caps().update(kCap, CapChange::rename("calendar"))); }},
      {"CapsAPI::standing",
       [](const VeltoAPI& api) {
         // Both lists come from one standing, so they are checked against a single answer.
         const CapStanding standing = api.caps().standing(kCap);
         keepsBound(standing.changes);
         keepsBound(standing.tryForms);
       }},
      {"CapsAPI::changesWaiting", [](const VeltoAPI& api) { keepsBound(api.caps().changesWaiting(kCap)); }},
      {"CapsAPI::change", [](const VeltoAPI& api) { static_cast<void>(api.caps().change(kVersion, kCap)); }},
      {"CapsAPI::tryOut",
       [](const VeltoAPI& api) {
         // The inputs are a list of name and value pairs, here the single pair "day" and "monday",
         // the same as in the SharedAPI::run row.
         static_cast<void>(api.caps().tryOut(kCap, std::string(kVersion), "today", {{"day", JSONValue("monday")}}));
       }},
      {"CapsAPI::useChange", [](const VeltoAPI& api) { static_cast<void>(api.caps().useChange(kVersion, kCap)); }},
      {"CapsAPI::discardChange", [](const VeltoAPI& api) { static_cast<void>(api.caps().discardChange(kVersion, kCap)); }},
      {"CapsAPI::shareLink", [](const VeltoAPI& api) { opensOnly(api.caps().shareLink(kCap).url); }},
      {"CapsAPI::share", [](const VeltoAPI& api) { opensOnly(api.caps().share(kCap).url); }},
      {"CapsAPI::stopShare", [](const VeltoAPI& api) { static_cast<void>(api.caps().stopShare(kCap)); }},
      {"CapsAPI::endIntroduction", [](const VeltoAPI& api) { static_cast<void>(api.caps().endIntroduction("introduction-1")); }},
      {"CapsAPI::decideIntroduction",
       [](const VeltoAPI& api) { static_cast<void>(api.caps().decideIntroduction("introduction-1", true)); }},
      {"CapsAPI::removeGuestAgent",
       [](const VeltoAPI& api) { static_cast<void>(api.caps().removeGuestAgent("space-1", "introduction-1", "agent-1")); }},
      {"CapsAPI::author",
       [](const VeltoAPI& api) { static_cast<void>(api.caps().author("A cap that reads my calendar", true)); }},
      {"CapsAPI::implementation", [](const VeltoAPI& api) { static_cast<void>(api.caps().implementation(kCap)); }},
      {"CapsAPI::verify",
       [](const VeltoAPI& api) {
         // The JSON text is parsed while the arguments are evaluated, before verify itself runs.
         // It holds one case whose input is an empty object; the raw string spares escaping the
         // quotes.
         static_cast<void>(api.caps().verify(kVersion, JSONValue::parse(R"({"cases":[{"input":{}}]})")));
       }},
      {"CapsAPI::grantMemory",
       [](const VeltoAPI& api) {
         // Designated initialisers must follow the order in which the fields are declared, so
         // reordering the fields of this request type breaks the row at compile time.
         static_cast<void>(api.caps().grantMemory({.sources = {"source-1"},
                                                   .to = MemoryGrantTarget::person("bo@example.com"),
                                                   .label = "Trip notes", .lasts = GrantSpan::week}));
       }},

      {"SharedAPI::granted", [](const VeltoAPI& api) { keepsBound(api.shared().granted()); }},
      {"SharedAPI::run",
       [](const VeltoAPI& api) { static_cast<void>(api.shared().run(kCap, "today", {{"day", JSONValue("monday")}})); }},
      {"SharedAPI::sources", [](const VeltoAPI& api) { keepsBound(api.shared().sources(kCap)); }},
      {"SharedAPI::recall",
       [](const VeltoAPI& api) {
         // The answer has four separate lists, and each gets its own check; a bound kept by one
         // says nothing about the others.
         const SharedRecall recall = api.shared().recall(kCap, "the trip", std::string("cursor-1"));
         keepsBound(recall.handles);
         keepsBound(recall.passages);
         keepsBound(recall.sources);
         keepsBound(recall.skipped);
       }},
      {"SharedAPI::show", [](const VeltoAPI& api) { static_cast<void>(api.shared().show(kCap, "handle-1")); }},

      {"CapWriterMemoryAPI::list", [](const VeltoAPI& api) { keepsBound(api.capWriterMemory().list()); }},
      {"CapWriterMemoryAPI::change",
       [](const VeltoAPI& api) { static_cast<void>(api.capWriterMemory().change("calendar", "Mornings only")); }},
      {"CapWriterMemoryAPI::forget", [](const VeltoAPI& api) { api.capWriterMemory().forget("o/handle-1"); }},

      {"BuiltinKeysAPI::make",
       [](const VeltoAPI& api) {
         // The arguments are read into a request first, and only a successful read leads to a
         // call. The last one is the text "30", not a number.
         const auto read = BuiltinKeyRequest::read(BuiltinKeyKind::folder, std::string("Ada's Mac"), "/Users/ada/Notes",
                                                   "bo@example.com", false, "30");
         // request() gives a null pointer when the arguments were not accepted; the row then ends
         // without calling make.
         if (const BuiltinKeyRequest* request = read.request()) opensOnly(api.builtinKeys().make(*request).url);
       }},
  };
}

}  // namespace velto::fuzz
