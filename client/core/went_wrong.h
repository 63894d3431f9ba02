// WentWrong: the fixed texts the host app shows when something went wrong in a flow of its
// own (an action, a send, a read, a live stream, signing out, the sign-in on this Mac).
//
// Not failures: these are words only. The failures of the library are VeltoError values.
#ifndef VELTO_CLIENT_CORE_WENT_WRONG_H_
#define VELTO_CLIENT_CORE_WENT_WRONG_H_

#include <string_view>

namespace velto {

// The "something went wrong" texts, one sentence pair each, with no line break.
struct WentWrong {
  WentWrong() = delete;

  // The device word the texts about this computer use.
  static constexpr std::string_view device = "Mac";

  static constexpr std::string_view action = "Something went wrong. Check before you try again.";
  static constexpr std::string_view send =
      "Something went wrong. Check the conversation before you send this again.";
  static constexpr std::string_view reading =
      "Something went wrong. Velto will try again in a moment.";
  static constexpr std::string_view live = "Something went wrong. Velto is connecting again.";
  static constexpr std::string_view signingOut =
      "Something went wrong while signing out. Close Velto, open it again and check that "
      "you're signed out.";
  static constexpr std::string_view notice = "Something went wrong.";
  static constexpr std::string_view notErased =
      "You're signed out, but Velto couldn't delete everything it kept on this "
      "Mac"
      ". It will try again the next time it starts.";
  static constexpr std::string_view signInLocked =
      "Velto can't read your sign-in on this "
      "Mac"
      " yet. Unlock it and try again.";
  static constexpr std::string_view signInUnread =
      "Velto can't read your sign-in on this "
      "Mac"
      ". Nothing was removed. Close Velto and open it again, or sign in again to replace it.";
  static constexpr std::string_view signInRefused =
      "Sign in again. Velto couldn't tell which account this "
      "Mac"
      " was signed in to.";
  static constexpr std::string_view stillSignedIn =
      "Something went wrong, so you're still signed in on this "
      "Mac"
      ". Check before you try again.";
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_WENT_WRONG_H_
