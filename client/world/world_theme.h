// WorldTheme: the appearance the host asks a web-drawn view to use (dark or light, contrast,
// reduced motion, text scale). The world map, the work board and the memory map pages share
// it.
//
// Not the message that carries it (WorldHostMessage::theme and the other bridges' builders).
#ifndef VELTO_CLIENT_WORLD_WORLD_THEME_H_
#define VELTO_CLIENT_WORLD_WORLD_THEME_H_

namespace velto {

// An appearance. A value; equality member by member.
struct WorldTheme {
  bool dark = false;
  bool highContrast = false;
  bool reducedMotion = false;
  double textScale = 1;

  // Keeps every value as given. Precondition "a text scale in [0.5, 4]" (finite, 0.5 to 4
  // inclusive), reported only.
  WorldTheme(bool dark, bool highContrast, bool reducedMotion, double textScale);

  // The scale as a bridge sends it: multiplied by 100 in doubles, rounded half away from
  // zero, divided by 100 (1.125 gives 1.13, 1.255 gives 1.25).
  [[nodiscard]] double sentScale() const;

  friend bool operator==(const WorldTheme&, const WorldTheme&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_THEME_H_
