// HeroScrollEvent and HeroScrollSource: what a scroll trace record says happened and what
// caused it, with their raw values as the trace lines write them.
//
// Not the trace (hero_scroll_trace.h).
#ifndef VELTO_CLIENT_TELEMETRY_HERO_SCROLL_EVENT_H_
#define VELTO_CLIENT_TELEMETRY_HERO_SCROLL_EVENT_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// HeroScrollTrace::Event: what happened.
enum class HeroScrollEvent {
  // What HeroScrollTrace records. `frame` is kept by HeroScrollTrace::frame() and `overflow` is
  // made by the drain when the buffer had to drop records. record() keeps `wheel` and `viewport`
  // like the others but emits no event signpost for them.
  gestureBegin, firstMotion, gestureEnd, wheel, frame, viewport, update, settled,
  tableLayout, rowBind, rowSize, imageDecode, attachmentPreview, earlierRequest,
  earlierResponse, earlierReveal, historyMerge, savedPage, restore, overflow,
};

// HeroScrollTrace::Source: what caused it.
enum class HeroScrollSource {
  // Optional in a record: without one the line has no "source" key. Frame and overflow records are
  // built without a source.
  wheel, keyboard, accessibility, liveScroll, tableReload, heightCorrection, measureAhead,
  anchorRestore, reveal, follow, latest, savedConvergence, snapshot, live, local, server,
  discarded, applied,
};

// Gives rawValue() its texts for events, used as the "event" value of a trace line and in signpost
// text. Renaming an enumerator leaves the log unchanged, while editing a text changes what log
// readers must match.
template <>
struct RawValues<HeroScrollEvent> {
  using E = HeroScrollEvent;
  // Each enumerator has one entry, so a new event needs one here too. Some texts differ from the
  // name: `update` is written "transcript-update" and `settled` "viewport-settled".
  static constexpr std::array values{
      RawCase{E::gestureBegin, "gesture-begin"},
      RawCase{E::firstMotion, "first-motion"},
      RawCase{E::gestureEnd, "gesture-end"},
      RawCase{E::wheel, "wheel"},
      RawCase{E::frame, "frame"},
      RawCase{E::viewport, "viewport-change"},
      RawCase{E::update, "transcript-update"},
      RawCase{E::settled, "viewport-settled"},
      RawCase{E::tableLayout, "table-layout"},
      RawCase{E::rowBind, "row-bind"},
      RawCase{E::rowSize, "row-size"},
      RawCase{E::imageDecode, "image-decode"},
      RawCase{E::attachmentPreview, "attachment-preview"},
      RawCase{E::earlierRequest, "history-earlier-request"},
      RawCase{E::earlierResponse, "history-earlier-response"},
      RawCase{E::earlierReveal, "history-earlier-reveal"},
      RawCase{E::historyMerge, "history-merge"},
      RawCase{E::savedPage, "history-saved-page"},
      RawCase{E::restore, "history-restore"},
      RawCase{E::overflow, "trace-overflow"},
  };
};

// Gives rawValue() its texts for sources, used as the "source" value of a trace line.
template <>
struct RawValues<HeroScrollSource> {
  using S = HeroScrollSource;
  // As with events, each enumerator has one entry. "wheel" is also an event text; the two stay
  // apart because they are written under different keys.
  static constexpr std::array values{
      RawCase{S::wheel, "wheel"},
      RawCase{S::keyboard, "keyboard"},
      RawCase{S::accessibility, "accessibility"},
      RawCase{S::liveScroll, "live-scroll"},
      RawCase{S::tableReload, "table-reload"},
      RawCase{S::heightCorrection, "height-correction"},
      RawCase{S::measureAhead, "measure-ahead"},
      RawCase{S::anchorRestore, "anchor-restore"},
      RawCase{S::reveal, "reveal"},
      RawCase{S::follow, "follow"},
      RawCase{S::latest, "latest"},
      RawCase{S::savedConvergence, "saved-convergence"},
      RawCase{S::snapshot, "snapshot"},
      RawCase{S::live, "live"},
      RawCase{S::local, "local"},
      RawCase{S::server, "server"},
      RawCase{S::discarded, "discarded"},
      RawCase{S::applied, "applied"},
  };
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_HERO_SCROLL_EVENT_H_
