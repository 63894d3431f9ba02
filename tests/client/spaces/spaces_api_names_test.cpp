// The naming table of SpacesAPI: each labelled operation resolves to exactly one member
// function of the signature it stands for, and the overloads that share a name stay apart.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "client/spaces/spaces_api.h"

namespace velto {
namespace {

using OptionalText = const std::optional<std::string>&;

// `&SpacesAPI::name` compiles only when the name is not overloaded, so each of these is one
// operation with the signature of its row.
static_assert(std::is_same_v<decltype(&SpacesAPI::decideRequest),
                             std::string (SpacesAPI::*)(const std::string&, ApprovalDecision,
                                                        OptionalText) const>);
static_assert(std::is_same_v<decltype(&SpacesAPI::decideOffer),
                             std::string (SpacesAPI::*)(const std::string&, ApprovalDecision,
                                                        OptionalText) const>);
static_assert(std::is_same_v<decltype(&SpacesAPI::decideProposal),
                             std::string (SpacesAPI::*)(const std::string&, ApprovalDecision,
                                                        OptionalText) const>);
static_assert(std::is_same_v<decltype(&SpacesAPI::decideMemoryAsk),
                             std::string (SpacesAPI::*)(const std::string&, bool) const>);
static_assert(std::is_same_v<decltype(&SpacesAPI::decideAnswer),
                             JSONValue (SpacesAPI::*)(const SpacesDecideAnswerRequest&) const>);
static_assert(std::is_same_v<decltype(&SpacesAPI::inviteEmail),
                             JSONValue (SpacesAPI::*)(const std::string&, const std::string&,
                                                      const std::string&) const>);
static_assert(std::is_same_v<decltype(&SpacesAPI::inviteUserID),
                             bool (SpacesAPI::*)(const std::string&, const std::string&,
                                                 const std::string&) const>);
// The add-agent operations and adding an agent to a space: two names, since a record's
// property and an operation cannot share one in C++.
static_assert(std::is_same_v<decltype(&SpacesAPI::addAgentAPI),
                             AddAgentAPI (SpacesAPI::*)() const>);
static_assert(std::is_same_v<decltype(&SpacesAPI::addAgent),
                             ChatAgentChange (SpacesAPI::*)(const ChatAgentRef&, std::string_view)
                                 const>);
static_assert(std::is_member_function_pointer_v<decltype(&SpacesAPI::allowRequest)>);
static_assert(std::is_member_function_pointer_v<decltype(&SpacesAPI::allowMemoryAsk)>);
static_assert(std::is_member_function_pointer_v<decltype(&SpacesAPI::list)>);

// decideShare is the one name shared by two operations; a call picks one by its arguments.
template <typename... Args>
using DecideShareResult =
    decltype(std::declval<const SpacesAPI&>().decideShare(std::declval<Args>()...));
static_assert(std::is_same_v<DecideShareResult<std::string, std::string, bool>, JSONValue>);
static_assert(std::is_same_v<DecideShareResult<const char*, const char*, bool>, JSONValue>);
static_assert(std::is_same_v<DecideShareResult<const ProjectShareReview&, bool>, std::string>);

// A call with the wrong arguments is refused rather than taken by a neighbour.
template <typename... Args>
concept DecidesAnswer =
    requires(const SpacesAPI& api, Args... args) { api.decideAnswer(args...); };
static_assert(DecidesAnswer<SpacesDecideAnswerRequest>);
static_assert(!DecidesAnswer<std::string, std::string, bool>);
static_assert(!DecidesAnswer<std::string, bool>);
static_assert(!DecidesAnswer<std::string, ApprovalDecision>);

TEST(SpacesAPINames, TableResolvesWithoutAmbiguity) { SUCCEED(); }

}  // namespace
}  // namespace velto
