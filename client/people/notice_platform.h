// NoticePlatform: what the notice logic asks of the desktop it runs on: donating the
// interaction of a message, and the notice content updated from a send-message intent. The
// Linux platform keeps the intent in the content itself (the desktop's notification service
// has no intents), so the notice service shows the sender's name and picture from it.
//
// Not the delivery of a content to the desktop: the notice service's host does that.
#ifndef VELTO_CLIENT_PEOPLE_NOTICE_PLATFORM_H_
#define VELTO_CLIENT_PEOPLE_NOTICE_PLATFORM_H_

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "client/people/notification_content.h"
#include "client/people/send_message_intent.h"

namespace velto {

// A failure of the platform's intents or notifications: an error domain and a code.
class NoticePlatformError : public std::exception {
 public:
  // The domains of the platform's own failures.
  static constexpr std::string_view intentsDomain = "INIntentErrorDomain";
  static constexpr std::string_view notificationsDomain = "UNErrorDomain";
  static constexpr std::string_view filesDomain = "NSCocoaErrorDomain";

  NoticePlatformError(std::string domain, long code);

  [[nodiscard]] const std::string& domain() const& noexcept { return domain_; }
  const std::string& domain() const&& = delete;  // would dangle
  [[nodiscard]] long code() const noexcept { return code_; }
  // Whether the domain is one of the three above.
  [[nodiscard]] bool isPlatformDomain() const noexcept;
  [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string domain_;
  long code_;
  std::string what_;
};

// The platform. Implementations are safe to call from any thread.
class NoticePlatform {
 public:
  virtual ~NoticePlatform() = default;

  // Donates `interaction`; returns when the donation is done. Throws NoticePlatformError
  // (or another error) when it fails.
  virtual void donate(const Interaction& interaction) = 0;

  // `content` updated from `intent`. Throws NoticePlatformError (or another error) when the
  // platform cannot update it.
  [[nodiscard]] virtual NotificationContent updating(const NotificationContent& content,
                                                     const SendMessageIntent& intent) = 0;

  // The Linux platform: the donation keeps nothing (the desktop has no interaction history)
  // and the updated content is the content carrying the intent. Never fails. One shared
  // instance.
  [[nodiscard]] static std::shared_ptr<NoticePlatform> linuxDesktop();
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_NOTICE_PLATFORM_H_
