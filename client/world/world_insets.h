// WorldInsets: the insets of a web-drawn view on its four sides and the sheet inset, in
// whole points. The world map, the work board and the memory map pages share it.
//
// Not the message that carries them (WorldHostMessage::insets and the other bridges').
#ifndef VELTO_CLIENT_WORLD_WORLD_INSETS_H_
#define VELTO_CLIENT_WORLD_WORLD_INSETS_H_

namespace velto {

// Insets. A value; equality member by member.
struct WorldInsets {
  // The largest side and sheet insets.
  static constexpr double maxSide = 2000;
  static constexpr double maxSheet = 4000;

  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
  double sheet = 0;

  // Normalizes each value: one that is not finite becomes 0, any other is rounded to the
  // nearest whole number (halves away from zero) and kept within 0 to 2,000 (the sheet 0 to
  // 4,000). Postcondition "insets in bounds".
  WorldInsets(double top, double right, double bottom, double left, double sheet);

  friend bool operator==(const WorldInsets&, const WorldInsets&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_INSETS_H_
