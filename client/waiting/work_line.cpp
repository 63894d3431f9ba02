/*
 * Checks the rules of a finished work line and hands the line back unchanged.
 */
#include "client/waiting/work_line.h"

#include <cmath>

#include "contract/check.h"

namespace velto {

WorkLine WorkLine::make(WorkLine line) {
  VELTO_PRE(!line.workID.empty() && !line.who.empty(), "a line names its work and who does it");
  VELTO_PRE(line.steps.size() <= stepsShown && line.stepCount >= 0,
            "a short list of steps and a count");
  // The finite test is needed because infinity would pass the comparison with zero; an absent
  // clock passes without further tests.
  VELTO_PRE(!line.elapsedSeconds ||
                (std::isfinite(*line.elapsedSeconds) && *line.elapsedSeconds >= 0),
            "a nonnegative clock");
  VELTO_PRE(line.state != State::waitingOnYou ||
                (line.answer && line.dismiss && line.waitingOn == "you"),
            "waiting on you: an answer path and a dismiss");
  return line;
}

}  // namespace velto
