/*
 * Gives a published cap the address to show, and decodes such a record from JSON one member at a
 * time.
 */
#include "client/caps/public_cap_address.h"

#include "client/core/answer_reader.h"

namespace velto {

std::string PublicCapAddress::address() const {
  // Tests presence, not content. With neither url nor publicName, name "notes" gives "@?/notes".
  if (url) return *url;
  return std::string("@").append(publicName.value_or("?")).append("/").append(name);
}

PublicCapAddress StoredCoding<PublicCapAddress>::decode(const JSONValue& value,
                                                        StoredPath& path) {
  const AnswerReader in(value, path);
  PublicCapAddress address;
  // id, name, capId and status are the required members; without one of them no address is made.
  // The others may be missing and stay none.
  address.id = in.required<std::string>("id");
  address.name = in.required<std::string>("name");
  address.url = in.optional<std::string>("url");
  address.orgName = in.optional<std::string>("orgName");
  address.publicName = in.optional<std::string>("publicName");
  address.capId = in.required<std::string>("capId");
  address.title = in.optional<std::string>("title");
  address.tags = in.optionalList<std::string>("tags", PublicCapAddress::maxTags);
  address.limits = in.optional<PublicCapAddress::Limits>("limits");
  address.askWrites = in.optional<bool>("askWrites");
  address.status = in.required<std::string>("status");
  address.problem = in.optional<std::string>("problem");
  address.mayUnpublish = in.optional<bool>("mayUnpublish");
  return address;
}

}  // namespace velto
