/*
 * Turns what a message's JSON says about its origins into a ThreadMessageEvidence. read() works
 * from the referenced artifacts and the tool trace, while readSources() works from members that
 * sit directly on a shared message. Both pass their lists through readReferences, which drops
 * repeated sources and parts projects from the rest. Each part is read on its own, so a missing
 * member leaves that part unset without stopping the others. Calls share nothing but the constant
 * empty value behind none().
 */
#include "client/conversations/thread_message_evidence.h"

#include <algorithm>
#include <span>
#include <unordered_set>
#include <utility>
#include <variant>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/key_readers.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// The first maximumItems elements of a member that is an array; empty for anything else.
std::span<const JSONValue> itemsOf(JSONValueRef list) {
  return reading::items(list, ThreadMessageEvidence::maximumItems);
}

// Reads the references of `artifacts` followed by those of `sources` into the evidence's
// two lists, in order, keeping the first of each id.
void readReferences(ThreadMessageEvidence& evidence, std::span<const JSONValue> artifacts,
                    std::span<const JSONValue> sources) {
  std::vector<ThreadReference> references = ThreadReference::all(artifacts);
  std::unordered_set<std::string> ids;
  // Ids taken by the artifacts, so that a source naming one of them is dropped below: artifacts a,
  // b and sources b, c give a, b, c.
  for (const ThreadReference& reference : references) ids.insert(reference.id());
  for (ThreadReference& source : ThreadReference::all(sources)) {
    if (ids.insert(source.id()).second) references.push_back(std::move(source));
  }
  // Splits last, so that a source has been checked against artifacts of both kinds. Each list
  // keeps the order of arrival.
  for (ThreadReference& reference : references) {
    const bool project = std::holds_alternative<ThreadReference::Project>(reference.kind);
    (project ? evidence.projects : evidence.references).push_back(std::move(reference));
  }
}

std::vector<ThreadRepository> readRepositories(JSONValueRef carried) {
  std::vector<ThreadRepository> repositories;
  const JSONValueRef context = firstValue(carried, {"repositoryContext", "repository_context"});
  for (const JSONValue& item : itemsOf(context["repositories"])) {
    auto remote = firstText(item, {"remote"});
    if (!remote) continue;
    ThreadRepository repository =
        ThreadRepository::make(std::move(*remote), firstText(item, {"commit"}));
    // Compares the made values rather than the raw texts, so the first of two equal repositories
    // stays. The search is linear, which the limit in itemsOf keeps bounded.
    if (std::find(repositories.begin(), repositories.end(), repository) != repositories.end()) {
      continue;
    }
    repositories.push_back(std::move(repository));
  }
  return repositories;
}

// Reads each field independently, so a report with none of them still gives a value, with all four
// unset.
ThreadReportIdentity readReport(JSONValueRef trace, JSONValueRef carried) {
  ThreadReportIdentity report;
  report.author = firstText(carried, {"author"});
  report.execution = firstText(carried, {"executionId", "execution_id"});
  report.post = firstText(carried, {"postId", "post_id"});
  report.session =
      firstText(firstValue(trace, {"saidBy", "said_by"}), {"agentSessionId", "agent_session_id"});
  // The session of the trace's speaker wins. The author of the carried owner update is asked only
  // when that is missing, and names its session by a different key.
  if (!report.session) {
    const JSONValueRef author =
        firstValue(firstValue(carried, {"ownerUpdate", "owner_update"}), {"author"});
    report.session = firstText(author, {"nativeSessionId", "native_session_id"});
  }
  return report;
}

// The original message of a directed result of the conversation `sessionID`, or none.
std::optional<std::string> readOriginal(JSONValueRef trace,
                                        const std::optional<std::string>& sessionID) {
  const JSONValueRef directed = firstValue(trace, {"ownerDirectedResult", "owner_directed_result"});
  if (!directed || !sessionID) return std::nullopt;
  const auto conversation = firstText(directed, {"conversationId", "conversation_id"});
  // Letter case does not matter here. A result of another conversation gives none, so the caller
  // never receives the id of a message that belongs elsewhere.
  if (!conversation || text::lowercased(*conversation) != text::lowercased(*sessionID)) {
    return std::nullopt;
  }
  return firstUUID(directed, {"originalMessageId", "original_message_id"});
}

}  // namespace

const ThreadMessageEvidence& ThreadMessageEvidence::none() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The language makes this initialisation safe across threads.
  static const ThreadMessageEvidence empty;
  return empty;
}

ThreadMessageEvidence ThreadMessageEvidence::read(JSONValueRef message,
                                                  const std::optional<std::string>& sessionID) {
  ThreadMessageEvidence evidence;
  const JSONValueRef artifacts =
      firstValue(message, {"referencedArtifacts", "referenced_artifacts"})["artifacts"];
  const JSONValueRef trace = firstValue(message, {"toolTrace", "tool_trace"});
  const JSONValueRef sources = firstValue(trace, {"sourceReferences", "source_references"});
  // Runs before the test for a trace, because the artifacts sit on the message itself and count
  // even when there is no trace.
  readReferences(evidence, itemsOf(artifacts), itemsOf(sources));
  if (!trace) return evidence;

  if (const JSONValueRef carried = firstValue(trace, {"carriedReport", "carried_report"})) {
    evidence.workspace = firstText(firstValue(carried, {"workspaceContext", "workspace_context"}),
                                   {"label", "name"});
    evidence.repositories = readRepositories(carried);
    evidence.report = readReport(trace, carried);
    evidence.agentSlug = firstText(carried, {"slug"});
  }
  // Covers both a trace without a carried report and a report that has no slug.
  if (!evidence.agentSlug) {
    evidence.agentSlug = firstText(firstValue(trace, {"saidBy", "said_by"}), {"slug"});
  }
  evidence.originalMessageID = readOriginal(trace, sessionID);
  VELTO_POST(!evidence.originalMessageID || isUUIDString(*evidence.originalMessageID),
             "an original is named by its UUID");
  return evidence;
}

ThreadMessageEvidence ThreadMessageEvidence::readSources(JSONValueRef message) {
  ThreadMessageEvidence evidence;
  readReferences(evidence, itemsOf(firstValue(message, {"sourceReferences", "source_references"})),
                 {});
  evidence.fromCloud = reading::flag(firstValue(message, {"fromCloud", "from_cloud"}));
  const bool privateSources =
      firstValue(message, {"privateSources", "private_sources"}).boolValue() == std::optional(true);
  if (privateSources) {
    if (const auto name = message["author"]["name"].string()) {
      // A name with two leading spaces before "Ada Lovelace" gives "Ada". Without a later space
      // the whole rest is taken, and a name made only of spaces leaves memoryOf unset.
      std::string_view rest = *name;
      while (rest.starts_with(' ')) rest.remove_prefix(1);
      if (!rest.empty()) evidence.memoryOf = std::string(rest.substr(0, rest.find(' ')));
    }
  }
  return evidence;
}

}  // namespace velto
