/*
 * Turns the intent's place into an app link and records it.
 */
#include "extensions/widgets/open_velto_intent.h"

#include "extensions/widgets/velto_intent_links.h"

namespace velto {

void OpenVeltoIntent::perform() const { VeltoIntentLinks::open(VeltoIntentLinks::link(target)); }

}  // namespace velto
