/*
 * Supplies the desktop implementation, which stores the intent inside a copy of the content, and
 * the error type whose domain tells platform failures from others.
 */
#include "client/people/notice_platform.h"

#include <utility>

namespace velto {

namespace {

class LinuxNoticePlatform final : public NoticePlatform {
 public:
  void donate(const Interaction&) override {}

  NotificationContent updating(const NotificationContent& content,
                               const SendMessageIntent& intent) override {
    NotificationContent updated = content;
    updated.communication = intent;
    return updated;
  }
};

}  // namespace

// The text is built from the members because the parameter has been moved from; domain
// "UNErrorDomain" and code 7 give "UNErrorDomain 7".
NoticePlatformError::NoticePlatformError(std::string domain, long code)
    : domain_(std::move(domain)), code_(code), what_(domain_ + " " + std::to_string(code_)) {}

bool NoticePlatformError::isPlatformDomain() const noexcept {
  return domain_ == intentsDomain || domain_ == notificationsDomain || domain_ == filesDomain;
}

std::shared_ptr<NoticePlatform> NoticePlatform::linuxDesktop() {
  static const auto platform = std::make_shared<LinuxNoticePlatform>();
  return platform;
}

}  // namespace velto
