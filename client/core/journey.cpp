/*
 * Builds the catalog's two lookup tables and answers questions about them. Each table is a
 * function-local static, built on the first call, once even when threads race, so the references
 * handed out stay valid afterwards. The free functions replace a missing entry with a default, and
 * the check test goes through them.
 */
#include "client/core/journey.h"

#include <algorithm>

namespace velto {

const std::map<Journey, std::int64_t>& JourneyCatalog::budgets() {
  static const std::map<Journey, std::int64_t> table{
      {Journey::appLaunch, 10000},      {Journey::appRecovery, 300000},
      {Journey::appUpdate, 300000},     {Journey::signin, 120000},
      {Journey::chatList, 10000},       {Journey::chatOpen, 10000},
      {Journey::chatLive, 15000},       {Journey::chatSend, 45000},
      {Journey::voiceSend, 120000},     {Journey::voiceTranscribe, 900000},
      {Journey::fileSend, 120000},      {Journey::fileOpen, 30000},
      {Journey::pushReceive, 300000},   {Journey::spaceOpen, 10000},
      {Journey::agentTurn, 600000},
  };
  return table;
}

const std::map<Journey, std::vector<std::string>>& JourneyCatalog::checks() {
  static const std::map<Journey, std::vector<std::string>> table{
      {Journey::appRecovery, {"blocked", "repeated", "renderer", "unresponsive"}},
      {Journey::signin, {"pending", "setup", "signed-in", "keychain", "saved"}},
  };
  return table;
}

bool JourneyCatalog::isSurface(std::string_view surface) {
  return std::find(surfaces.begin(), surfaces.end(), surface) != surfaces.end();
}

bool JourneyCatalog::acceptsCheck(Journey journey, std::optional<std::string_view> check) {
  if (!check) return true;
  // Qualified because the plain name would find the static member, which takes no journey. A
  // journey without an entry gives an empty list, so "setup" passes for signin but not for
  // chatOpen.
  const auto& words = velto::checks(journey);
  return std::find(words.begin(), words.end(), *check) != words.end();
}

std::int64_t budgetMs(Journey journey) {
  const auto& table = JourneyCatalog::budgets();
  const auto found = table.find(journey);
  return found == table.end() ? 10000 : found->second;
}

const std::vector<std::string>& checks(Journey journey) {
  // Static because the function returns a reference; a local list would dangle.
  static const std::vector<std::string> none;
  const auto& table = JourneyCatalog::checks();
  const auto found = table.find(journey);
  return found == table.end() ? none : found->second;
}

}  // namespace velto
