// ThreadMessageEvidence: everything a message says about where its answer came from: the
// artifacts, jobs and projects it references, the workspace and repositories of the report
// it carried and who produced that report, the message a directed result answers, the agent
// that answered, whether the answer came from the cloud, and whose private sources it used.
// Also ThreadReportIdentity, the identity of a carried report.
//
// Not for the references themselves (thread_reference.h) or the repositories
// (thread_repository.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_EVIDENCE_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_EVIDENCE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/thread_reference.h"
#include "client/conversations/thread_repository.h"
#include "client/core/boxed.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Who produced a carried report; each part optional. Stored as {"author"?, "execution"?,
// "session"?, "post"?}. A plain value, compared field by field.
struct ThreadReportIdentity {
  std::optional<std::string> author;
  std::optional<std::string> execution;
  std::optional<std::string> session;
  std::optional<std::string> post;

  friend bool operator==(const ThreadReportIdentity&, const ThreadReportIdentity&) = default;
};

VELTO_STORED_FIELDS(ThreadReportIdentity, author, execution, session, post)

// The evidence of one message. A plain value, compared field by field; the default value is
// the empty evidence (none()). Stored with the field names as keys; references, projects,
// repositories and fromCloud are required, the rest optional.
struct ThreadMessageEvidence {
  // The parts most messages lack are Boxed: every message of a page holds its evidence, and an
  // absent part then costs a pointer.
  std::vector<ThreadReference> references;     // artifacts and jobs, no two with the same id
  std::vector<ThreadReference> projects;       // projects, no two with the same id
  Boxed<std::string> workspace;                // workspace label of the carried report
  std::vector<ThreadRepository> repositories;  // no two equal
  Boxed<ThreadReportIdentity> report;          // present whenever a report was carried
  Boxed<std::string> originalMessageID;        // lowercased UUID a directed result answers
  Boxed<std::string> agentSlug;                // the agent that produced the answer
  bool fromCloud = false;                      // the answer came from the cloud
  Boxed<std::string> memoryOf;  // author's first word when private sources were used

  // The most items read from each list of a message (artifacts, source references,
  // repositories); later items are not read.
  static constexpr std::int64_t maximumItems = 1000;

  // The empty evidence: empty lists, nothing present, fromCloud false.
  [[nodiscard]] static const ThreadMessageEvidence& none();
  // Whether this equals none().
  [[nodiscard]] bool isEmpty() const { return *this == none(); }

  // The evidence of a message of the person's own conversation: references from
  // "referencedArtifacts"."artifacts" then the tool trace's "sourceReferences"; with a tool
  // trace, the carried report's workspace, repositories, identity and slug (else the slug
  // of the trace's "saidBy"), and the original message of a directed result whose
  // conversation is `sessionID` (compared lowercased). Never fails.
  // Postcondition "an original is named by its UUID".
  [[nodiscard]] static ThreadMessageEvidence read(JSONValueRef message,
                                                  const std::optional<std::string>& sessionID);

  // The source part of a message of a shared conversation: references from
  // "sourceReferences", "fromCloud", and `memoryOf` (the first space-separated piece of the
  // author's "name") when "privateSources" is the boolean true. Never fails.
  [[nodiscard]] static ThreadMessageEvidence readSources(JSONValueRef message);

  friend bool operator==(const ThreadMessageEvidence&, const ThreadMessageEvidence&) = default;
};

VELTO_STORED_FIELDS(ThreadMessageEvidence, references, projects, workspace, repositories, report,
                    originalMessageID, agentSlug, fromCloud, memoryOf)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_EVIDENCE_H_
